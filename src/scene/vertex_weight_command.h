// The vertex-weight command: paints a value into the active vertex map of the active point object, at
// the selected points (or the points of the selected polygons), after asking for the value and the
// way it is applied in the vertex-weight dialog.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class BaseDocument;

// Entries of the document's data container that the dialog edits and the command reads.
enum : int32
{
  VERTEXWEIGHT_VALUE = 4000, // REAL
  VERTEXWEIGHT_MODE = 4001,  // LONG: VERTEXWEIGHT_SET, VERTEXWEIGHT_ADD, anything else subtracts
};
enum : int32
{
  VERTEXWEIGHT_SET = 0,
  VERTEXWEIGHT_ADD = 1,
  VERTEXWEIGHT_SUBTRACT = 2,
};
constexpr int32 DIALOG_VERTEXWEIGHT = 13771;

// Runs VertexWeightDialog (dialog resource 13771) modally on the container: true when the user
// confirmed, the value and the mode then stored in it. The GUI installs it; until then every run
// answers cancelled (null restores that).
using VertexWeightDialogHook = bool (*)(BaseContainer* settings);
void SetVertexWeightDialogHook(VertexWeightDialogHook hook);

// The command on the document (the editor passes the active one). It acts in the point, edge and
// polygon modes on the document's single active point object; in the edge and polygon modes only on
// polygon objects. True when it changed the map; nothing is changed or recorded otherwise.
bool SetVertexWeights(BaseDocument* document);
// The command on the world's active document.
bool SetVertexWeights();
