// Message ids of the GUI core that Zorbel scripts use by name.
#ifndef GUI_COREMSG_H
#define GUI_COREMSG_H

enum
{};

#endif
