// Parameters that every object has: its modes, placement and display settings. The object answers
// them from its own fields, not from its settings container.
enum
{
  OBASE_EDITOR_MODE = 901,
  OBASE_RENDER_MODE = 902,
  OBASE_POSITION = 903,
  OBASE_ROTATION = 904,
  OBASE_SCALE = 905,
  OBASE_ENABLED = 906,
  OBASE_COLOR_MODE = 907,
  OBASE_COLOR = 908,
  OBASE_DISPLAY_FLAG = 909,
  OBASE_GLOBAL_POSITION = 910,
  OBASE_GLOBAL_ROTATION = 911,
};
