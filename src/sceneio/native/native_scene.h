// The native scene format (suffix "hlv"): a chunked file of ident 'HLV6' holding one document chunk
// (110059) whose first value is the version chunk. Its loader and saver, and the module's start
// function that registers them.
#pragma once

#include "sceneio/scene_filter.h"

// The native loader and saver; their ids are SCENEFILTER_NATIVE_LOADER and SCENEFILTER_NATIVE_SAVER.
class NativeSceneLoader : public SceneLoader
{
public:
  // The chunked-file magic ("HLV6", "HLVA" or their byte-swapped forms) followed by the ident 'HLV6'.
  bool Identify(SceneFilterNode* node, const Filename& name, const uchar* head, int32 count) override;
  // Reads the document chunk into the document, repairs the render settings of old files and
  // converts the document from the file's version. One LONG before the document chunk is skipped
  // (files of earlier writers hold one). Leaves the imported flag alone.
  int32 Load(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags, String* error,
             int32* imported) override;
};

class NativeSceneSaver : public SceneSaver
{
public:
  // The flags are not used. A failed write leaves the previous file as it was.
  bool Save(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags) override;
};

// The same document file as XML text (suffix "xml"): loader SCENEFILTER_XML_LOADER, saver
// SCENEFILTER_XML_SAVER, both "Halvane XML".
class XmlSceneLoader : public SceneLoader
{
public:
  // The head begins with exactly "<?xml " (no byte order mark, no blank before it).
  bool Identify(SceneFilterNode* node, const Filename& name, const uchar* head, int32 count) override;
  // The native load over the XML form; missing plug-in modules give no error text.
  int32 Load(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags, String* error,
             int32* imported) override;
};

class XmlSceneSaver : public SceneSaver
{
public:
  bool Save(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags) override;
};

// The ident of native scene files, and the file type code written for other systems.
constexpr int32 NATIVE_SCENE_IDENT = int32(GeFourCC("HLV6"));
constexpr int32 NATIVE_SCENE_FILETYPE = int32(GeFourCC("RIRO"));
// The start-up order of the scene filter modules.
constexpr int32 SCENEFILTER_MODULE_ORDER = 10001;

// Registers the native loader and saver, then the XML loader and saver; false as soon as one fails.
bool RegisterNativeSceneFilters();
