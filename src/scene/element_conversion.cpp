// Element conversion on reading: old-type map, settings migration and old-file plug-in data.
#include "scene/element_conversion.h"

#include <cmath>

#include "foundation/base_container.h"
#include "foundation/ge_convert.h"
#include "scene/base_list2d.h"

namespace {

// Elements of this type get plugin data of the other id rather than of their own type.
constexpr int32 TYPE_ATTACHES_OTHER_PLUGIN = 5127;
constexpr int32 PLUGIN_OF_5127 = 1007455;

// Element types whose settings live in plug-in data since version 7500.
constexpr int32 PLUGIN_SETTINGS_TYPES[] = {5104, 5106, 5110, 5111, 5112, 5113, 5114, 5115, 5119, 5121,
                                           5122, 5124, 5127, 5128, 5129, 5131, 5133, 5134, 5136, 5138,
                                           5139, 5143, 5145, 5146, 5147, 5148, 5149, 5151, 5153, 5678};

// Drops the fraction toward zero and saturates to int32, so large values do not overflow. For
// example, -2.7 becomes -2.
int32 Truncate(Real value) { return GeSaturateInt32(std::trunc(double(value))); }

bool Has(const BaseContainer& c, int32 id) { return c.FindIndex(id) >= 0; }

} // namespace

// Only three ids map; every other id returns 0, which callers treat as no mapping.
int32 MapOldElementType(int32 id)
{
  switch (id) {
    case 5127: return 1007455;
    case 5141: return 5160;
    case 5152: return 5181;
    default: return 0;
  }
}

// Types without a case keep their settings. Cases guarded by Has remove the old ids and therefore
// change nothing on a second run. The other cases copy from the old ids every time and leave those
// ids in place.
void MigrateSettings(int32 type, BaseContainer& s)
{
  switch (type) {
    case 5128:
      if (Has(s, 1005)) {
        s.SetInt(1006, s.GetInt(1005));
        s.RemoveData(1005);
      }
      break;
    // For example, 1106 = 1 with 1105 = 0.5 sets 1107 to 1; a 1105 of 0 sets it to 0.
    case 5159: s.SetInt(1107, s.GetInt(1106) != 0 && s.GetFloat(1105) > 0.0f ? 1 : 0); break;
    case 5162: {
      const int32 v = s.GetInt(1136);
      s.SetInt(1144, v != 0 ? 1 : 0);
      // For example, v = 4 sets all three ids to 1, v = 2 sets 1144 and 1142, and v = 0 sets none.
      s.SetInt(1142, v == 2 || v == 4 ? 1 : 0);
      s.SetInt(1143, v == 3 || v == 4 ? 1 : 0);
      break;
    }
    case 5170: {
      const int32 v = s.GetInt(1136);
      s.SetFloat(5000, s.GetFloat(1130));
      s.SetFloat(5005, s.GetFloat(1132));
      s.SetFloat(5004, s.GetFloat(1137));
      s.SetInt(5006, Truncate(s.GetFloat(1133)));
      s.SetInt(5007, Truncate(s.GetFloat(1134)));
      s.SetInt(5003, Truncate(s.GetFloat(1141)));
      s.SetInt(5008, Truncate(s.GetFloat(1135)));
      s.SetInt(5001, v != 0 ? 1 : 0);
      s.SetInt(5002, v > 1 ? 1 : 0);
      break;
    }
    case 5171:
      s.SetFloat(5200, s.GetFloat(1130));
      s.SetFloat(5201, s.GetFloat(1132));
      s.SetInt(5202, Truncate(s.GetFloat(1133)));
      s.SetInt(5203, Truncate(s.GetFloat(1141)));
      s.SetInt(5204, Truncate(s.GetFloat(1135)));
      break;
    case 5172:
      s.SetFloat(5100, s.GetFloat(1130));
      s.SetFloat(5102, s.GetFloat(1132));
      s.SetFloat(5101, s.GetFloat(1139));
      s.SetInt(5103, Truncate(s.GetFloat(1133)));
      s.SetInt(5104, Truncate(s.GetFloat(1141)));
      s.SetInt(5105, Truncate(s.GetFloat(1135)));
      break;
    case 5103:
      if (Has(s, 1002)) {
        const int32 m = s.GetInt(1002);
        const Real a = s.GetFloat(1003), b = s.GetFloat(1004), c = s.GetFloat(1005);
        s.RemoveData(1002);
        s.RemoveData(1003);
        s.RemoveData(1004);
        s.RemoveData(1005);
        // For example, m = 1 sets both 1111 and 1114, m = 2 sets only 1111, and m = 3 sets only
        // 1114. 1010 takes b, but never less than 1.
        s.SetInt(1111, m == 1 || m == 2 ? 1 : 0);
        s.SetInt(1114, m == 1 || m == 3 ? 1 : 0);
        s.SetFloat(1113, std::fabs(a - b));
        s.SetFloat(1116, std::fabs(c - b));
        s.SetFloat(1010, b > 1.0f ? b : 1.0f);
      }
      break;
    case 1007455:
      for (int32 id : {1000, 1001})
        if (Has(s, id)) {
          const int32 old = s.GetInt(id);
          // log2 of 0 or less has no value: such a count stays as it was.
          if (old > 0) s.SetInt(id, Truncate(Real(std::log2(double(old)) + 1.1)));
        }
      break;
    default: break;
  }
}

// Type 5103 only migrates its settings. Listed types have their settings saved, flushed, given
// plugin data, then merged back. False comes only from a failed attach.
bool ConvertOldElement(BaseList2D* element)
{
  if (element == nullptr) return false;
  const int32 type = element->GetDiskType();
  if (type == 5103) {
    MigrateSettings(type, element->GetSettings());
    return true;
  }
  bool keepsPluginSettings = false;
  // A linear scan of the list; types not in the list need no conversion.
  for (int32 t : PLUGIN_SETTINGS_TYPES) keepsPluginSettings = keepsPluginSettings || t == type;
  if (!keepsPluginSettings) return true;
  const int32 plugin = type == TYPE_ATTACHES_OTHER_PLUGIN ? PLUGIN_OF_5127 : type;
  BaseContainer saved(element->GetSettings());
  element->GetSettings().FlushAll();
  if (!element->AttachPluginData(0, plugin)) return false;
  element->GetSettings().MergeFrom(saved);
  // Only the two attached types that have a migration case are migrated, after the merge, so the
  // renamed ids are present.
  if (plugin == PLUGIN_OF_5127 || plugin == 5128) MigrateSettings(plugin, element->GetSettings());
  return true;
}
