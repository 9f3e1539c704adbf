// The unit of a track's key values.
#include "timeline/track_unit.h"

#include "animation/base_track.h"
#include "animation/track_kinds.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "resource/description_resource.h"

int32 GetTrackUnit(const BaseTrack* track, Real* step)
{
  if (track == nullptr) return DESCUNIT_REAL;
  // A time track's value is the fraction of its sequences' time it has reached.
  if (track->IsTimeTrack()) {
    if (step != nullptr) *step = 0.01f;
    return DESCUNIT_PERCENT;
  }
  if (GetResourceDataTypeBase(track->GetParameterId().GetLevel(-1).dtype) == DA_LONG) {
    if (step != nullptr) *step = 1.0f;
    return DESCUNIT_LONG;
  }
  BaseContainer description;
  if (!track->IsInstanceOf(ANIM_VALUE) || track->GetParameterDescription(&description) == nullptr)
    return DESCUNIT_REAL;
  if (step != nullptr) *step = description.GetFloat(ELEM_STEP, 0.0f);
  const int32 unit = description.GetInt(ELEM_UNIT, 0);
  return unit != 0 ? unit : DESCUNIT_REAL;
}
