// The document operations of the world: inserting, activating and closing documents, the new untitled
// document, the recent-file lists, and LoadDocument, which opens any file the program knows by what
// its head says: a scene becomes the active document, an image or movie a painting texture, a
// catalog goes to the browser, a layout file to its reader.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;
class BaseDocument;
class Filename;
class String;
class World;

// The families LoadDocument asks (scene, catalog, layout, image and movie loaders).
constexpr int32 LOADDOCUMENT_FLAGS = 0x24E;
// The string ids of the document operations.
enum : int32
{
  STRING_UNKNOWN_FILE = 10056,
  STRING_UNTITLED = 11492,
  STRING_SAME_NAME_QUESTION = 11608,
};
// The undo depth is kept within these bounds.
constexpr int32 UNDO_DEPTH_MIN = 1;
constexpr int32 UNDO_DEPTH_MAX = 1000;

// Opens the file. False for an empty name, a missing file or a folder, no editor, a file that no
// loader claims (warning 10056), a scene that does not load, an image or movie that does not open, a
// catalog or layout whose reader refuses it. A cancelled same-name question answers true with nothing
// opened. With noQuestion the same-name question is not asked (the file keeps its name); with
// addToRecent the name goes to the front of its recent list.
bool LoadDocument(const Filename& name, bool noQuestion, bool addToRecent);
// Destroys the document (null: none) and makes the first document active when none is; a new untitled
// document is made when none is left. False only when that cannot be made.
bool KillDocument(World* world, BaseDocument* document);
// Inserts the document (the world takes it) first in the list and makes it active; an active document
// that is unchanged and holds neither objects nor materials is destroyed first. A document without a
// name is named after string 11492 and the untitled counter.
void InsertDocument(World* world, BaseDocument* document);
// An empty document with its defaults (not inserted); null when memory ran out.
BaseDocument* NewEmptyDocument();
// A new document from "new.hlv" in the program folder, or an empty one when that is missing or does
// not load; false when none can be made.
bool NewDocument();

// Moves the name to the front of the scene or image list; nothing for "new.hlv" or while the list's
// length preference (WPREF_MAX_LAST) is below 1.
void AddRecentFile(World* world, const Filename& name, bool images);
// The world's last folder: with flag 2 the name itself, otherwise its folder.
constexpr int32 LASTFOLDER_NAME_ITSELF = 2;
void SetLastFolder(const Filename& name, int32 flags);
// Flushes the undo buffer of every document and stores n within 1-1000 as WPREF_MAX_UNDOS.
void SetUndoDepth(World* world, int32 n);
// The picture viewer shows the image file or the bitmap; false when there is no viewer.
bool ShowBitmap(const Filename& name);
bool ShowBitmap(BaseBitmap* bitmap);

// Set from program start until the main start-up is done: catalogs then go to the browser directly.
bool IsStartingUp();
void SetStartingUp(bool on);

// The open-file event of the command line and of a second start: a "PLUGIN_MESSAGE_<id>:<text>"
// argument goes to the plug-in message service, any other name to LoadDocument (added to the recent
// list). False when the world is not there.
bool OpenFileArgument(const String& name);
