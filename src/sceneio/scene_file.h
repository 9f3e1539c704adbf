// The two ways the program reads scene files, LoadSceneFile (into a given document) and MergeSceneFile
// (through a temporary document into a given one), the runner and the report they share, the warning
// about missing plug-in modules, and SaveSceneFile, which writes a document with a registered saver.
#pragma once

#include "foundation/ge_types.h"

class BaseDocument;
class EmuWindow;
class Filename;
class HyperFile;
class SceneFilterNode;
class String;

// The ids of the loaders that convert what they read themselves (with the version they read).
enum : int32
{
  SCENEFILTER_NATIVE_LOADER = 1001025,
  SCENEFILTER_NATIVE_SAVER = 1001026,
  SCENEFILTER_XML_LOADER = 1001027,
  SCENEFILTER_XML_SAVER = 1001028,
  SCENEFILTER_V4_LOADER = 1001029,
  SCENEFILTER_V5_LOADER = 1001030,
};

// Reads the file into the document with the loader that identifies it. The window (the editor window
// or null) shows the progress and the messages; with show off only the result is decided. imported
// may be null. False for a missing file, a file no loader takes, and a failed load, which leaves the
// document's earlier elements as they were.
bool LoadSceneFile(BaseDocument* document, EmuWindow* window, const Filename& name, bool show,
                   int32* imported);
// Reads the file into a temporary document and moves its objects (at the top, in file order, the
// first made the only active object) and its materials into the target, each with an undo entry.
// Failures are always reported.
bool MergeSceneFile(BaseDocument* target, EmuWindow* window, const Filename& name, bool objects,
                    bool materials);
// Runs the node's loader into the document. On failure the elements the load added are deleted (those
// the document held before are kept) and the code is returned; on success a document from a loader
// other than the four native ones is converted as an imported document.
int32 RunSceneLoader(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags,
                     String* error, int32* imported);
// Shows the loader's error text, else the message of the result code, when show is set. True when the
// load failed: every result other than 0 (a cancel by the user shows nothing); 0 with an error text
// stays a success. The last argument is reserved.
bool ReportSceneLoadError(EmuWindow* window, int32 result, bool show, const String& error,
                          const Filename& name, int32 reserved);
// The warning about the plug-in modules the file met but that are not installed (at most five).
void BuildMissingModulesMessage(String* out, const HyperFile* file);
// Writes the document to its own file (folder and name) with the saver of the id; false when there is
// no such saver or the file cannot be written, the previous file then kept.
bool SaveSceneFile(BaseDocument* document, EmuWindow* window, int32 flags, int32 saverId);

// The loader id a script filter registered under (0 while none): its documents are animated once
// after loading.
void SetScriptSceneFilterId(int32 id);
int32 GetScriptSceneFilterId();
