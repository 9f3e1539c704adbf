// The painting module's update thread and defaults, empty until the painting module exists.
#include "painter/model/paint_services.h"

void PaintUpdateThread::End() {}

void SetPaintDefaults(BaseContainer*) {}
