// What a document asks of the editor, the timeline, the views and the painting module, which install
// these hooks when they start. Every hook has an empty default: without the GUI no core message is
// sent, without the timeline nothing is rebuilt, without the painting module nothing is baked and no
// painting settings are made.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class BaseDocument;
class BaseDraw;
class BaseList2D;

struct DocumentHooks
{
  // A synchronous core message to the GUI.
  void (*syncMessage)(int32 id, int32 subId) = nullptr;
  void (*bakeProjectionPaint)(int32 flag) = nullptr;
  // The editor's current view, and the exchange of view panels with the open view-panel windows.
  void (*activateView)(BaseDocument* document, BaseDraw* view) = nullptr;
  void (*applyViewPanels)(BaseDocument* document) = nullptr;
  void (*storeViewPanels)(BaseDocument* document) = nullptr;
  // The timeline brought in line with the selection: begin, one element, rebuild.
  void (*timelineBegin)() = nullptr;
  void (*timelineAdd)(BaseList2D* element) = nullptr;
  void (*timelineRebuild)() = nullptr;
  // The modelling defaults of settings container 6, and the painting settings sub-container 50003.
  void (*modelingDefaults)(BaseContainer* settings) = nullptr;
  void (*paintSettings)(BaseContainer* data) = nullptr;
  // The owner node of a node-graph element (none without a node-graph engine).
  BaseList2D* (*graphOwner)(BaseList2D* element) = nullptr;
  // The earliest start and latest end of the animation of an element's tracks; false when it has none.
  bool (*animatedRange)(BaseList2D* element, class BaseTime* start, class BaseTime* end) = nullptr;
  // Animates the document once at its current time (the animation core's; nothing without it).
  void (*animateDocument)(BaseDocument* document, int32 flags) = nullptr;
  // Records the placement keys a document's message asks for (the animation core's).
  bool (*recordPlacementKeys)(BaseDocument* document, struct KeyRecordRequest* request) = nullptr;
};

DocumentHooks& GetDocumentHooks();
