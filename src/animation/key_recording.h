// Key recording: the current state of an element's parameters and points becomes keys at a time. A
// parameter is recorded into a parameter track (reals and plain longs), a data track (any other
// animatable type) or, for the points of point objects, a point-level track; vectors are recorded per
// component. Callers are the record command, the attribute editor's key buttons, automatic keying after
// interactive changes, the timeline and the plug-in interface; each opens and closes its own undo step,
// recording adds the entries for the tracks it touches. Results are 1 for success (also when nothing is
// to be recorded) and 0 for a failed allocation or insertion.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"
#include "plugin/library.h"

class BaseDocument;
class BaseList2D;
class BaseSequence;
class BaseTime;
class BaseTrack;
class BaseKey;
class ContainerData;
class ParameterId;
struct KeyRecordRequest;

// Switches of the document's first settings container that recording reads.
enum : int32
{
  DOCUMENT_AUTOKEY_POSITION = 10014,
  DOCUMENT_AUTOKEY_SCALE = 10015,
  DOCUMENT_AUTOKEY_ROTATION = 10016,
  DOCUMENT_AUTOKEY_PARAMETERS = 10018,
  DOCUMENT_AUTOKEY_POINTS = 10019,
  DOCUMENT_AUTOKEY = 10020,
  DOCUMENT_KEY_DEFAULTS = 10051,   // new parameter keys take the document's default key settings
  DOCUMENT_KEY_COMPONENTS = 10052, // one component of a vector records the other two as well
};

// The keying filter that limits automatic keying: a link in the document's own container to an element
// whose container holds the filter's data.
constexpr int32 DOCUMENT_KEYING_FILTER = 50004;
constexpr int32 KEYING_FILTER_DATA = 1000;
constexpr int32 KEYING_FILTER_LIBRARY_ID = 1009290;
constexpr int32 DATATYPE_KEYING_FILTER = 1009290;
// The name of an empty value track.
constexpr int32 IDS_EMPTY_VALUE_TRACK = 16493;

// Flags of CreateTrack.
enum : int32
{
  CREATETRACK_SEQUENCE = 1, // one sequence over the document's time range
  CREATETRACK_UNDO = 2,
  CREATETRACK_ORDERED = 4, // inserted into the element's tracks in ParameterId order
  CREATETRACK_REDRAW = 8,
};

// The undo type of a new track.
constexpr int32 UNDO_TRACK_NEW = 14;

// The curve colour of a new parameter track: red, green and blue for the components of a vector, grey
// for everything else.
Vector RecordingTrackColor(const ParameterId& id);

// The first track of the element whose ParameterId begins with the id (at least one level).
BaseTrack* FindTrack(BaseList2D* element, const ParameterId& id);
// The first parameter track whose ParameterId equals the id.
BaseTrack* FindValueTrack(BaseList2D* element, const ParameterId& id);
// Whether the parameter is recorded into a parameter track: animatable, and a real or a long without a
// cycle list. animatable receives whether the description lets the parameter be animated at all.
bool IsValueParameter(BaseList2D* element, const ParameterId& id, bool* animatable);

BaseTrack* CreateValueTrack(BaseList2D* element, const ParameterId& id);
BaseTrack* CreateDataTrack(BaseList2D* element, const ParameterId& id);
// A value or data track as the parameter needs, coloured like the element, with the CREATETRACK_ flags.
BaseTrack* CreateTrack(BaseList2D* element, const ParameterId& id, int32 flags);
BaseTrack* CreateEmptyValueTrack();
BaseKey* AllocValueKey();

// Inserts the track into the element's tracks before the first whose ParameterId is greater.
void InsertTrackOrdered(BaseList2D* element, BaseTrack* track);
// A new sequence of the track's kind covering the time, in the free range around it; null when the time
// lies in a sequence or no free range exists (or memory runs out).
BaseSequence* CreateSequenceAtTime(BaseDocument* document, BaseTrack* track, const BaseTime& time);

bool RecordKey(BaseDocument* document, BaseList2D* element, const BaseTime& time, const ParameterId& id,
               const ContainerData* previous, bool firstKey, bool components);
bool RecordParameterKey(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                        const ParameterId& id, BaseList2D* previous, bool markedOnly, bool firstKey,
                        bool components);
bool RecordParameterValue(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                          const ParameterId& id, BaseList2D* previous, bool firstKey);
bool RecordDescriptionKey(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                          const ParameterId& id, const ContainerData* value, bool markedOnly, bool firstKey);
// The record command: position, scale and rotation (in this order) and the points of an object.
bool RecordTransformKeys(BaseDocument* document, BaseList2D* element, const BaseTime& time, bool position,
                         bool scale, bool rotation, bool points);
bool RecordPointKey(BaseDocument* document, BaseList2D* element, const BaseTime& time);
bool RecordPointKeyWithUndo(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                            BaseList2D* previous);
// Records what changed in the element against its copy from before the change, when automatic keying is
// on; with recursive the children are compared pairwise as well.
void AutoKey(BaseDocument* document, BaseList2D* previous, BaseList2D* element, bool recursive, bool position,
             bool scale, bool rotation, bool parameters, bool points);

// The document's message that records the nine placement components of an object into tracks, sequences
// and keys of one colour; the request's done word is set when all nine succeeded.
bool RecordPlacementKeys(BaseDocument* document, KeyRecordRequest* request);

// The keying filter library (installed by no module of the program). The slots of the 32-bit record at
// byte offsets 160, 164 and 176 are the function slots 38, 39 and 42 after the header.
struct KeyingFilterLibrary
{
  LibraryHeader header;
  void (*reserved[38])();
  void* (*create)(void* data, BaseDocument* document, int32 flags);
  bool (*accepts)(void* filter, BaseList2D* element);
  void (*reserved2[2])();
  void (*free)(void* filter);
};
