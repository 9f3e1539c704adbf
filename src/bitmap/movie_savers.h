// The movie savers' settings and the format ids of the two MOV savers that are always registered.
#pragma once

#include "foundation/ge_types.h"

enum : int32
{
  FILTER_MOVIE_PANORAMA = 1150,
  FILTER_MOVIE_OBJECT = 1151,
};

// Settings of the AVI saver with options (32-bit integers).
enum : int32
{
  AVISAVER_FCCTYPE = 10000, // its presence marks the settings as valid
  AVISAVER_FCCHANDLER = 10001,
  AVISAVER_LKEY = 10002,
  AVISAVER_LDATARATE = 10003, // kilobytes a second
  AVISAVER_LQ = 10004,        // 0..10000
};

// Settings of the MOV savers with options (32-bit integers).
enum : int32
{
  QTSAVER_COMPRESSOR = 10010,
  QTSAVER_QUALITY = 10011,
  QTSAVER_TEMPQUAL = 10012,
  QTSAVER_FRAMERATE = 10013,
  QTSAVER_KEYFRAMES = 10014,
  QTSAVER_PLANES = 10015,
  QTSAVER_DATARATE = 10016, // bytes a second
  QTSAVER_FRAMEDURATION = 10017,
  QTSAVER_MINQUALITY = 10018,
  QTSAVER_MINTEMPQUAL = 10019,
  QTSAVER_FIXEDFRAMERATE = 10020, // 16.16 fixed point; its presence marks the settings as valid
};

// The display names of the movie savers.
enum : int32
{
  SAVER_STRING_MOVIE_SMALL = 11976,
  SAVER_STRING_MOVIE_BIG = 11977,
  SAVER_STRING_MOVIE_USER = 11978,
  SAVER_STRING_MOVIE_OBJECT = 11979,
  SAVER_STRING_MOVIE_PANORAMA = 11980,
  SAVER_STRING_AVI_SMALL = 11981,
  SAVER_STRING_AVI_BIG = 11982,
  SAVER_STRING_AVI_USER = 11983,
};
