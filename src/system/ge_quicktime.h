// The QuickTime layer: present when the movie library reads and writes the MOV container. The
// application thread initialises it before the image and movie formats register and ends it at
// shut-down; the picture loader follows the world preference that allows it for images.
#pragma once

// True when the MOV container can be read and written; sets the presence flag.
bool QuickTimeInit();
void QuickTimeExit();
bool QuickTimeIsPresent();

// The copy of the world preference WPREF_USE_QUICKTIME (set at start-up and when preferences apply).
void SetQuickTimeForImages(bool flag);
bool GetQuickTimeForImages();

// Test seam: while set, QuickTimeInit fails as on a system without the container.
void GeSetQuickTimeInitFails(bool fail);
