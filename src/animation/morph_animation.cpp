// The morph, point-level and hierarchy-morph blends, and the timeline curves of their sequences and of
// blend sequences. The blends run at every evaluation over every point: they write the target's arrays
// in place and allocate nothing.
#include "animation/morph_animation.h"

#include <algorithm>

#include "animation/curve_evaluation.h"
#include "animation/key_data.h"
#include "animation/track_kinds.h"
#include "foundation/ge_matrix.h"
#include "foundation/hyper_file.h"
#include "geometry/point_object.h"
#include "scene/base_object.h"
#include "scene/numeric_ops.h"
#include "timeline/timeline_draw_record.h"

namespace {

// A sequence loops when its T3 time is above zero. Key selection then wraps past the last key to
// the first and back.
bool Loops(const BaseSequence* sequence) { return sequence != nullptr && sequence->GetT3() > BaseTime(); }

// Positive strength eases in, and negative eases out with its magnitude. Zero goes to EaseOut with
// strength 0.
Real Ease(Real t, Real strength) { return strength > 0.0f ? EaseIn(t, strength) : EaseOut(t, -strength); }

BaseKey* NextKey(const BaseKey* key) { return static_cast<BaseKey*>(key->GetNext()); }
BaseKey* PrevKey(const BaseKey* key) { return static_cast<BaseKey*>(key->GetPred()); }

BaseObject* LinkedObject(const BaseKey* key, int32 linkId, const BaseDocument* document)
{
  BaseList2D* linked = key->GetSettings().GetLink(linkId, document, NODE_TYPE_OBJECT);
  return static_cast<BaseObject*>(linked);
}

// The element count and array of the object's first variable tag of the type (0 and null without one).
template <typename T>
T* TagArray(const BaseObject* object, int32 type, int32* count)
{
  const auto* tag = dynamic_cast<const VariableTag*>(object->GetTag(type));
  *count = tag != nullptr ? tag->GetDataCount() : 0;
  return static_cast<T*>(GetTagData(object, type, 0));
}

// Only the matrix's axes are applied, with no offset, because tangents are directions rather than
// positions.
Vector Rotate(const Vector& v, const Matrix& m) { return m.v1 * v.x + m.v2 * v.y + m.v3 * v.z; }

// With a at 0 and b at 4, u 0.25 gives 1; u 0 gives a and u 1 gives b.
Vector Straight(const Vector& a, const Vector& b, Real u) { return a + (b - a) * u; }

// One level of the morph walk: the target's points and tangents from the sources', each source point
// taken into the root's coordinates by its accumulated matrix and the result out of the target's.
void MorphLevel(BaseObject* target, BaseObject* const sources[4], const Matrix& targetMatrix,
                const Matrix matrices[4], Real u, int32 mode)
{
  // The blend is computed in root coordinates and brought back by this inverse, so each level's
  // target keeps its own frame.
  Matrix inverse;
  Matrix::Invert(inverse, targetMatrix);
  int32 n = 0;
  bool pointsRan = false;
  int32 count = 0;
  // n becomes the smallest point count of the target and the four sources. For example, 100, 98,
  // 100, 120 and 100 give 98. A single source without a point tag cancels the point blend for this
  // level.
  Vector* points = TagArray<Vector>(target, NODE_TYPE_POINTTAG, &count);
  const Vector* sourcePoints[4] = {};
  if (points != nullptr) {
    n = count;
    for (int32 s = 0; s < 4 && points != nullptr; ++s) {
      sourcePoints[s] = TagArray<Vector>(sources[s], NODE_TYPE_POINTTAG, &count);
      if (sourcePoints[s] == nullptr) points = nullptr;
      n = std::min(n, count);
    }
  }
  if (points != nullptr) {
    pointsRan = true;
    for (int32 i = 0; i < n; ++i) {
      Vector p[4];
      for (int32 s = 0; s < 4; ++s) Vector::MulMatrix(p[s], sourcePoints[s][i], matrices[s]);
      // Mode 0 ignores the outer sources and interpolates straight from p[1] to p[2]. Any other
      // mode runs HermitePoint through all four.
      const Vector blended = mode != 0 ? HermitePoint(u, p[0], p[1], p[2], p[3]) : Straight(p[1], p[2], u);
      Vector::MulMatrix(points[i], blended, inverse);
    }
  }

  // The tangent records are bounded by every one of the five tangent tags, not only by the points.
  auto* tangents = TagArray<Vector>(target, NODE_TYPE_HERMITETAG, &count);
  const Vector* sourceTangents[4] = {};
  // When the points ran, the point count n also caps the tangent records; otherwise the minimum
  // starts at the target's own tangent count.
  int32 records = pointsRan ? std::min(n, count) : count;
  for (int32 s = 0; s < 4 && tangents != nullptr; ++s) {
    sourceTangents[s] = TagArray<Vector>(sources[s], NODE_TYPE_HERMITETAG, &count);
    if (sourceTangents[s] == nullptr) tangents = nullptr;
    records = std::min(records, count);
  }
  if (tangents != nullptr) {
    // Each record holds two vectors, so 10 records blend indices 0 to 19.
    for (int32 i = 0; i < 2 * records; ++i) {
      Vector v[4];
      for (int32 s = 0; s < 4; ++s) v[s] = Rotate(sourceTangents[s][i], matrices[s]);
      tangents[i] =
        Rotate(mode != 0 ? HermitePoint(u, v[0], v[1], v[2], v[3]) : Straight(v[1], v[2], u), inverse);
    }
  }
  // MSG_UPDATE goes out only when this level's points were blended.
  if (pointsRan) target->Message(MSG_UPDATE, nullptr);

  BaseObject* child = target->GetDownObject();
  BaseObject* childSources[4];
  for (int32 s = 0; s < 4; ++s) childSources[s] = sources[s]->GetDownObject();
  // Children are paired by position and walked in step. The walk ends with the shortest of the
  // five child lists, and extra children are left unchanged.
  while (child != nullptr && childSources[0] != nullptr && childSources[1] != nullptr &&
         childSources[2] != nullptr && childSources[3] != nullptr) {
    Matrix childTarget, childMatrices[4];
    // Each child's matrix is its parent's accumulated matrix times its own local one, which
    // carries every level into root coordinates.
    Matrix::Mul(childTarget, targetMatrix, child->GetMl());
    for (int32 s = 0; s < 4; ++s) Matrix::Mul(childMatrices[s], matrices[s], childSources[s]->GetMl());
    MorphLevel(child, childSources, childTarget, childMatrices, u, mode);
    child = child->GetNextObject();
    for (BaseObject*& s : childSources) s = s->GetNextObject();
  }
}

} // namespace

bool ChooseBlendKeys(const AnimationInfo& info, int32 strengthId, int32 modeId, BlendKeys* out)
{
  BaseKey* k1 = info.key;
  // Only a missing current key or output gives false; a null sequence just means no wrapping.
  if (k1 == nullptr || out == nullptr) return false;
  const BaseSequence* sequence = info.sequence;
  const bool loops = Loops(sequence);
  BaseKey* first = sequence != nullptr ? sequence->GetFirstKey() : nullptr;
  BaseKey* last = sequence != nullptr ? sequence->GetLastKey() : nullptr;
  // Missing neighbours wrap in a looping sequence and otherwise repeat the nearest key. With keys
  // A, B, C and C current, looping gives B, C, A, B, and not looping gives B, C, C, C.
  BaseKey* k2 = NextKey(k1);
  if (k2 == nullptr) k2 = loops && first != nullptr ? first : k1;
  BaseKey* k0 = PrevKey(k1);
  if (k0 == nullptr) k0 = loops && last != nullptr ? last : k1;
  BaseKey* k3 = NextKey(k2);
  if (k3 == nullptr) k3 = loops && first != nullptr ? first : k2;
  const BaseContainer& data = k1->GetSettings();
  out->mode = data.GetInt(modeId);
  // Mode 0 drops the outer keys, so only k1 and k2 shape the blend.
  if (out->mode == 0) {
    k0 = k1;
    k3 = k2;
  }
  out->k[0] = k0;
  out->k[1] = k1;
  out->k[2] = k2;
  out->k[3] = k3;
  // The record's mix is eased by k1's strength, so each key shapes the segment that starts at it.
  out->u = Ease(info.mix, data.GetFloat(strengthId));
  return true;
}

void MorphBlend(BaseObject* target, BaseObject* sources[4], Real u, int32 mode)
{
  if (target == nullptr || !target->IsInstanceOf(NODE_TYPE_POINTOBJECT) || sources[1] == nullptr ||
      sources[2] == nullptr)
    return;
  // A missing outer source takes its inner neighbour's place, so with no first object p[0] equals
  // p[1].
  BaseObject* used[4] = {sources[0] != nullptr ? sources[0] : sources[1], sources[1], sources[2],
                         sources[3] != nullptr ? sources[3] : sources[2]};
  for (const BaseObject* s : used)
    if (s == target || !s->IsInstanceOf(NODE_TYPE_POINTOBJECT)) return;
  // The roots are blended in their own coordinates, so identity is used for the target and every
  // source.
  const Matrix identity;
  const Matrix matrices[4];
  MorphLevel(target, used, identity, matrices, u, mode);
}

void HierarchyBlend(BaseObject* target, BaseObject* sources[4], Real u)
{
  BaseObject* s[4] = {sources[0], sources[1], sources[2], sources[3]};
  // Siblings are walked in step, recursing into children, until the target list or any source list
  // ends.
  while (target != nullptr && s[0] != nullptr && s[1] != nullptr && s[2] != nullptr && s[3] != nullptr) {
    // A skipped-type object uses up a target slot but no source, so the next target pairs with the
    // same sources.
    while (target != nullptr && target->GetType() == HIERARCHYMORPH_SKIPPED_TYPE)
      target = target->GetNextObject();
    if (target == nullptr) return;
    // Position, scale and rotation always take the four-point HermitePoint; with mode 0 the outer
    // sources equal the inner ones.
    target->SetPosition(HermitePoint(u, s[0]->GetPos(), s[1]->GetPos(), s[2]->GetPos(), s[3]->GetPos()));
    target->SetScale(HermitePoint(u, s[0]->GetScale(), s[1]->GetScale(), s[2]->GetScale(), s[3]->GetScale()));
    target->SetRotation(HermitePoint(u, s[0]->GetRot(), s[1]->GetRot(), s[2]->GetRot(), s[3]->GetRot()));
    bool allPointObjects = target->IsInstanceOf(NODE_TYPE_POINTOBJECT);
    for (const BaseObject* o : s) allPointObjects = allPointObjects && o->IsInstanceOf(NODE_TYPE_POINTOBJECT);
    // The blend covers the smallest of the five point counts, e.g. a target of 40 points and
    // sources of 40, 40, 36 and 40 blend 36.
    if (allPointObjects) {
      int32 n = GetPointCount(target);
      for (const BaseObject* o : s) n = std::min(n, GetPointCount(o));
      Vector* points = GetPoints(target);
      const Vector* p[4] = {GetPoints(s[0]), GetPoints(s[1]), GetPoints(s[2]), GetPoints(s[3])};
      for (int32 i = 0; i < n; ++i) points[i] = HermitePoint(u, p[0][i], p[1][i], p[2][i], p[3][i]);
      target->Message(MSG_UPDATE, nullptr);
    }
    BaseObject* children[4] = {s[0]->GetDownObject(), s[1]->GetDownObject(), s[2]->GetDownObject(),
                               s[3]->GetDownObject()};
    HierarchyBlend(target->GetDownObject(), children, u);
    // With mode 0 the outer sources are the inner ones: every source then advances exactly once.
    target = target->GetNextObject();
    s[1] = s[1]->GetNextObject();
    if (s[0] != s[1]) s[0] = s[0]->GetNextObject();
    if (s[2] != s[1]) s[2] = s[2]->GetNextObject();
    if (s[3] != s[2]) s[3] = s[3]->GetNextObject();
  }
}

int32 MorphTrackData::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)flags;
  (void)extra;
  BlendKeys keys;
  // Without a current key nothing is blended, yet the track still returns 1.
  if (!ChooseBlendKeys(info, MORPHKEY_STRENGTH, MORPHKEY_MODE, &keys)) return 1;
  BaseObject* sources[4];
  for (int32 i = 0; i < 4; ++i) sources[i] = LinkedObject(keys.k[i], MORPHKEY_LINK, info.document);
  if (info.element != nullptr && info.element->IsInstanceOf(NODE_TYPE_OBJECT))
    MorphBlend(static_cast<BaseObject*>(info.element), sources, keys.u, keys.mode);
  return 1;
}

int32 PLATrackData::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)flags;
  (void)extra;
  // An element that is not a point object gets 0, while the other early exits here return 1.
  if (info.element == nullptr || !info.element->IsInstanceOf(NODE_TYPE_POINTOBJECT)) return 0;
  BlendKeys keys;
  if (!ChooseBlendKeys(info, PLAKEY_STRENGTH, PLAKEY_MODE, &keys)) return 1;
  auto* object = static_cast<BaseObject*>(info.element);
  PLAKeyData* k[4];
  // The four keys of a point-level track are read as PLAKeyData, whose point and tangent tags hold
  // that key's stored shape.
  for (int32 i = 0; i < 4; ++i) k[i] = static_cast<PLAKeyData*>(keys.k[i]);
  const int32 pointCount = GetPointCount(object);

  Vector* points = GetPoints(object);
  int32 n = pointCount;
  // n is the smallest of the element's point count and the four key point tags, e.g. 50 against
  // 50, 48, 50 and 50 blends 48.
  for (const PLAKeyData* key : k) n = std::min(n, key->GetPointTag().GetDataCount());
  if (points != nullptr) {
    const Vector* p[4];
    for (int32 i = 0; i < 4; ++i) p[i] = static_cast<const Vector*>(k[i]->GetPointTag().GetDataAddress());
    for (int32 i = 0; i < n; ++i) points[i] = HermitePoint(keys.u, p[0][i], p[1][i], p[2][i], p[3][i]);
  }

  // Tangents are blended only on spline objects that carry a tangent tag.
  auto* tangentTag = object->IsInstanceOf(NODE_TYPE_SPLINEOBJECT)
                       ? static_cast<VariableTag*>(object->GetTag(NODE_TYPE_HERMITETAG))
                       : nullptr;
  if (tangentTag != nullptr) {
    // Bounded by the element's own tangent records too: a shorter tangent tag is never written past.
    int32 records = std::min(pointCount, tangentTag->GetDataCount());
    for (const PLAKeyData* key : k) records = std::min(records, key->GetTangentTag().GetDataCount());
    auto* out = static_cast<Vector*>(tangentTag->GetDataAddress());
    const Vector* t[4];
    for (int32 i = 0; i < 4; ++i) t[i] = static_cast<const Vector*>(k[i]->GetTangentTag().GetDataAddress());
    for (int32 i = 0; i < 2 * records; ++i) out[i] = HermitePoint(keys.u, t[0][i], t[1][i], t[2][i], t[3][i]);
  }
  object->Message(MSG_UPDATE, nullptr);
  return 1;
}

int32 HierarchyMorphTrackData::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)flags;
  (void)extra;
  if (info.element == nullptr || !info.element->IsInstanceOf(NODE_TYPE_OBJECT)) return 1;
  BlendKeys keys;
  if (!ChooseBlendKeys(info, HIERARCHYMORPHKEY_STRENGTH, HIERARCHYMORPHKEY_MODE, &keys)) return 1;
  BaseObject* linked[4];
  for (int32 i = 0; i < 4; ++i) linked[i] = LinkedObject(keys.k[i], HIERARCHYMORPHKEY_LINK, info.document);
  // A null outer link falls back to the inner one, which makes p[0] equal p[1] or p[3] equal p[2].
  if (linked[0] == nullptr) linked[0] = linked[1];
  if (linked[3] == nullptr) linked[3] = linked[2];
  // The target walk starts at the element's parent and its following siblings. Each source starts
  // at its linked object's first child, so the linked objects themselves are never read.
  BaseObject* target = static_cast<BaseObject*>(info.element)->GetUpObject();
  if (linked[1] == nullptr || linked[2] == nullptr || target == nullptr) return 1;
  BaseObject* sources[4];
  for (int32 i = 0; i < 4; ++i) sources[i] = linked[i]->GetDownObject();
  HierarchyBlend(target, sources, keys.u);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Timeline drawing

namespace {

// The sequence's range as placed in the view, a drag in progress included (seconds).
void PlacedRange(const BaseSequence* sequence, const TimelineDrawRecord& record, Real* start, Real* end)
{
  // The record's drag offset, pivot, scale and mode remap the times. The placed range runs from
  // the remapped start to the remapped last time.
  BaseTime t1, t2, last;
  sequence->GetRemappedTimes(&t1, &t2, &last, record.remapOffset, record.remapPivot, record.remapScale,
                             record.remapMode);
  *start = t1.GetSecond();
  *end = last.GetSecond();
}

int32 KeyX(const BaseKey* key, const TimelineDrawRecord& record, Real start, Real end)
{
  BaseTime t;
  // Key times are remapped the same way, so keys move along with a dragged sequence.
  key->GetRemappedTime(&t, record.remapOffset, record.remapPivot, record.remapScale, record.remapMode);
  return TimelineTimeToX(record, t.GetSecond(), start, end);
}

// The ease curve from x to xNext in steps of 2 pixels; nothing between two keys at the same x.
void DrawEaseCurve(const TimelineDrawRecord& record, int32 x, int32 xNext, Real strength)
{
  if (xNext <= x) return;
  int32 px = 0, py = 0;
  // u runs from 0 at x to 1 at xNext; with x 10 and xNext 20, the sample at 14 gets u 0.4. The
  // first sample only sets the pen start.
  for (int32 cx = x; cx <= xNext; cx += 2) {
    const int32 cy = TimelineValueToY(record, Ease(Real(cx - x) / Real(xNext - x), strength));
    if (cx != x) record.drawer->DrawLine(px, py, cx, cy);
    px = cx;
    py = cy;
  }
}

} // namespace

bool CurveSequenceData::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseSequence::Read(file, id, level)) return true;
  // Only morph sequences from files up to FILE_VERSION_OLD_KEY_VALUES carry the old mode chunk;
  // other kinds, ids or newer files are refused.
  if (kind_ != ANIM_MORPH || id != kind_ || file->GetFileVersion() > FILE_VERSION_OLD_KEY_VALUES)
    return false;
  bool mode = false;
  // The one stored mode becomes every key's MORPHKEY_MODE, true as 1 and false as 0. A failed read
  // leaves the keys unchanged and returns true.
  if (!file->ReadBool(&mode)) return true;
  for (BaseKey* key = GetFirstKey(); key != nullptr; key = NextKey(key))
    key->GetSettings().SetInt(MORPHKEY_MODE, mode ? 1 : 0);
  file->SkipToEndChunk();
  return true;
}

void CurveSequenceData::DrawInTimeline(TimelineDrawRecord* record)
{
  if (record == nullptr || record->drawer == nullptr) return;
  // Point-level sequences draw no names. For the other two kinds the link id picks MORPHKEY_LINK
  // or HIERARCHYMORPHKEY_LINK.
  const bool named = kind_ != ANIM_PLA;
  const int32 linkId = kind_ == ANIM_MORPH ? int32(MORPHKEY_LINK) : int32(HIERARCHYMORPHKEY_LINK);
  const int32 strengthId = kind_ == ANIM_MORPH ? int32(MORPHKEY_STRENGTH)
                           : kind_ == ANIM_PLA ? int32(PLAKEY_STRENGTH)
                                               : int32(HIERARCHYMORPHKEY_STRENGTH);
  Real start = 0.0f, end = 0.0f;
  PlacedRange(this, *record, &start, &end);
  TimelineDrawer* drawer = record->drawer;
  drawer->SetDrawSetting(TIMELINE_DRAW_SETTING);
  const BaseDocument* document = GetDocument();
  for (const BaseKey* key = GetFirstKey(); key != nullptr; key = NextKey(key)) {
    const int32 x = KeyX(key, *record, start, end);
    if (named) {
      if (const BaseObject* linked = LinkedObject(key, linkId, document)) {
        drawer->SetTextColor(TIMELINE_COLOR_TEXT);
        drawer->DrawText(linked->GetName(), x, record->y0, record->x1, record->y1);
      }
    }
    const BaseKey* next = NextKey(key);
    // No curve starts at the last key, but its name is still drawn.
    if (next == nullptr) continue;
    drawer->SetPenColor(TIMELINE_COLOR_CURVE);
    // The curve takes the first key's strength, just as ChooseBlendKeys eases by k1.
    DrawEaseCurve(*record, x, KeyX(next, *record, start, end), key->GetSettings().GetFloat(strengthId));
  }
}

namespace {

// A sequence of another blend track of the element that covers the time and overlaps [start, end]
// only in part: the tracks before this one nearest first, then those after it.
const BaseSequence* PartlyOverlapping(const BaseSequence* self, Real time, Real start, Real end)
{
  const BaseTrack* own = self->GetTrack();
  if (own == nullptr) return nullptr;
  // Only blend tracks count. Their sequences are tested in list order, and the first that
  // qualifies is returned.
  auto test = [&](const ListNode* node) -> const BaseSequence* {
    const auto* track = static_cast<const BaseTrack*>(node);
    if (track->GetType() != ANIM_BLEND) return nullptr;
    for (const BaseSequence* s = track->GetFirstSequence(); s != nullptr;
         s = static_cast<const BaseSequence*>(s->GetNext())) {
      const Real s1 = s->GetT1().GetSecond(), s2 = s->GetEnd().GetSecond();
      // With this sequence at [2, 6] and time 6, another at [5, 9] covers 6 and is neither inside
      // nor around [2, 6], so it is returned.
      const bool covers = s1 <= time && time <= s2;
      const bool inside = s1 >= start && s2 <= end;
      const bool contains = s1 <= start && s2 >= end;
      if (covers && !inside && !contains) return s;
    }
    return nullptr;
  };
  // The search goes back through earlier tracks, nearest first, then forward through later ones.
  for (const ListNode* node = own->GetPred(); node != nullptr; node = node->GetPred())
    if (const BaseSequence* s = test(node)) return s;
  for (const ListNode* node = own->GetNext(); node != nullptr; node = node->GetNext())
    if (const BaseSequence* s = test(node)) return s;
  return nullptr;
}

} // namespace

void BlendSequenceData::DrawInTimeline(TimelineDrawRecord* record)
{
  if (record == nullptr || record->drawer == nullptr) return;
  TimelineDrawer* drawer = record->drawer;
  const BaseContainer& data = GetSettings();
  drawer->SetDrawSetting(TIMELINE_DRAW_SETTING);
  if (const BaseList2D* linked = data.GetLink(BLENDSEQUENCE_LINK, GetDocument(), NODE_TYPE_OBJECT)) {
    drawer->SetTextColor(TIMELINE_COLOR_TEXT);
    drawer->DrawText(linked->GetName(), record->x0 + 1, record->y0, record->x1, record->y1);
  }
  Real start = 0.0f, end = 0.0f;
  PlacedRange(this, *record, &start, &end);
  const bool fadeIn = data.GetBool(BLENDSEQUENCE_FADEIN), fadeOut = data.GetBool(BLENDSEQUENCE_FADEOUT);
  // Negative fade times count as zero, and the fades stay within the sequence. Start 2, end 6 and
  // fade-in time 1 give inEnd 3; fade-out time 1.5 gives outStart 4.5.
  Real inEnd = std::clamp(start + std::max(0.0f, data.GetTime(BLENDSEQUENCE_FADEIN_TIME).GetSecond()), start,
                          std::max(start, end));
  Real outStart = std::clamp(end - std::max(0.0f, data.GetTime(BLENDSEQUENCE_FADEOUT_TIME).GetSecond()),
                             std::min(start, end), end);
  // An enabled fade stretches to a partly overlapping sequence: the fade-in ends where the one
  // covering start ends, and the fade-out begins where the one covering end begins.
  if (fadeIn)
    if (const BaseSequence* s = PartlyOverlapping(this, start, start, end)) inEnd = s->GetEnd().GetSecond();
  if (fadeOut)
    if (const BaseSequence* s = PartlyOverlapping(this, end, start, end)) outStart = s->GetT1().GetSecond();
  // When the fades overlap they meet at inEnd, and the flat segment at full weight disappears.
  if (inEnd > outStart) outStart = inEnd;

  const Real w = data.GetFloat(BLENDSEQUENCE_WEIGHT);
  const int32 xs = TimelineTimeToX(*record, start, start, end),
              xi = TimelineTimeToX(*record, inEnd, start, end);
  const int32 xo = TimelineTimeToX(*record, outStart, start, end),
              xe = TimelineTimeToX(*record, end, start, end);
  // Draws one pixel step at a time from a to b, and falling runs the ease from 1 down to 0. When b
  // is not above a the loop does nothing, so there is no division by zero.
  auto fade = [&](int32 a, int32 b, Real strength, bool falling) {
    int32 px = a, py = TimelineValueToY(*record, w * Ease(falling ? 1.0f : 0.0f, strength));
    for (int32 x = a + 1; x <= b; ++x) {
      const Real u = Real(x - a) / Real(b - a);
      const int32 y = TimelineValueToY(*record, w * Ease(falling ? 1.0f - u : u, strength));
      drawer->DrawLine(px, py, x, y);
      px = x;
      py = y;
    }
  };
  // Each fade is drawn in the active colour only when enabled; the flat middle is active when
  // either fade is.
  drawer->SetPenColor(fadeIn ? TIMELINE_COLOR_CURVE_ACTIVE : TIMELINE_COLOR_CURVE);
  fade(xs, xi, data.GetFloat(BLENDSEQUENCE_FADEIN_STRENGTH), false);
  drawer->SetPenColor(fadeIn || fadeOut ? TIMELINE_COLOR_CURVE_ACTIVE : TIMELINE_COLOR_CURVE);
  if (xo > xi) drawer->DrawLine(xi, TimelineValueToY(*record, w), xo, TimelineValueToY(*record, w));
  drawer->SetPenColor(fadeOut ? TIMELINE_COLOR_CURVE_ACTIVE : TIMELINE_COLOR_CURVE);
  fade(xo, xe, data.GetFloat(BLENDSEQUENCE_FADEOUT_STRENGTH), true);
}
