// The description module: at its start the program's own descriptions are registered by name and id
// (each is read from its files the first time anything asks for it), then the DESCID data type through
// which containers hold parameter ids.
#include "resource/description_resource.h"

#include "foundation/ge_string.h"
#include "resource/module_register.h"
#include "resource/parameter_id.h"
#include "resource/string_table.h"

namespace {

struct BuiltInDescription
{
  const char* name;
  int32 id; // the type id of the element kind it describes
};

// "TLlayer" stands twice: two element kinds share one description file.
const BuiltInDescription BUILT_IN_DESCRIPTIONS[] = {
  {"Obaselist", 110050},
  {"Xbase", 5707},
  {"Mbase", 5702},
  {"Obase", 5155},
  {"VPbase", 5709},
  {"GVbase", 1001101},
  {"Fbase", 1001024},
  {"Millum", 1001063},
  {"Mpreview", 1001065},
  {"Mmaterial", 5703},
  {"Obone", 5123},
  {"Offd", 5108},
  {"Oarray", 5150},
  {"Oboole", 5144},
  {"Oinstance", 5126},
  {"Osymmetry", 5142},
  {"Ometaball", 5125},
  {"Osubdivio", 5127},
  {"Obezier", 5120},
  {"Onurbscaps", 1018},
  {"Oextrude", 5116},
  {"Olathe", 5117},
  {"Oloft", 5107},
  {"Osweep", 5118},
  {"Onull", 5140},
  {"Ocamera", 5103},
  {"Olight", 5102},
  {"Osky", 5105},
  {"Ospline", 5101},
  {"Oparticle", 5109},
  {"Tbase", 5694},
  {"Texpression", 5687},
  {"Twww", 5647},
  {"Tmotionblur", 5636},
  {"Tphong", 5612},
  {"Tkinematic", 5614},
  {"Tsticktexture", 5690},
  {"Tfixexpression", 5677},
  {"Ttargetexpression", 5676},
  {"Tikexpression", 5679},
  {"Tzorbelexpression", 5675},
  {"Tmetaball", 5684},
  {"Tdisplay", 5613},
  {"Tuvw", 5671},
  {"Tstop", 5693},
  {"Tcompositing", 5637},
  {"Trestriction", 5683},
  {"Ttexture", 5616},
  {"Tpointselection", 5674},
  {"Tpolygonselection", 5673},
  {"Tedgeselection", 5701},
  {"KEbase", 5522},
  {"KEsound", 5517},
  {"KEmorph", 5510},
  {"KEpla", 5514},
  {"KEP2P", 5526},
  {"KEvalue", 5524},
  {"KEdata", 5525},
  {"SEbase", 5422},
  {"SEsound", 5417},
  {"SEvalue", 5424},
  {"SEmomix", 5427},
  {"TLbitmap", int32(GeFourCC("QlBm"))},
  {"TLlayer", 544},
  {"TLlayerbmp", 501},
  {"TLlayerfolder", 542},
  {"TLlayer", 547},
  {"TLtexture", 502},
  {"TLspline", 520},
  {"TLsplinegroup", 546},
  {"TLsplineline", 521},
  {"TLsplineprimitive", 523},
  {"TLsplinetext", 524},
};

ModuleRegister g_module(DESCRIPTION_MODULE_PRIORITY, DescriptionModuleStart, DescriptionModuleEnd);

} // namespace

int32 DescriptionModuleStart()
{
  // A name that is registered already (by a test, or a second start) keeps its first registration.
  for (const BuiltInDescription& description : BUILT_IN_DESCRIPTIONS)
    RegisterDescription(description.id, String(description.name), GeGetProgramResource());
  return RegisterParameterIdDataType() ? 1 : 0;
}

void DescriptionModuleEnd()
{
  // The registrations end with the description set (the command resource module deletes it), the
  // data types with the shut-down's FreeCustomDataTypes.
}
