// The painting module's services that the world uses before the painting module exists: its update
// thread (ended before documents change) and its defaults in the world preferences (ids 25001-25053).
// Until the module comes they do nothing.
#pragma once

class BaseContainer;

class PaintUpdateThread
{
public:
  // Ends the painting module's update thread when it runs.
  static void End();
};

// Puts the painting defaults into the world preferences.
void SetPaintDefaults(BaseContainer* preferences);
