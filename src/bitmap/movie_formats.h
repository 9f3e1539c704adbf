// The movie containers' loaders and savers, registered at the end of the image formats' start-up: AVI
// first, then QuickTime (whose loaders and savers 1123-1125 need the QuickTime layer present).
#pragma once

// Movie loaders (registry type 13) and pictures read through the QuickTime layer (type 12).
bool RegisterAviLoader();
bool RegisterQuickTimeLoaders();
// Movie savers (registry type 19): 1120-1122 and 1123-1125, 1150, 1151.
bool RegisterAviSavers();
bool RegisterQuickTimeSavers();

bool RegisterMovieFormats();
