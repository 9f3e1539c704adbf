// The encoder chooser of the movie savers' options dialogs: one interface for both containers, offering
// the encoders the container can carry. The program installs a chooser that shows a window; tests
// install one that answers from a script. Without one every request is cancelled.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "system/ge_movie_writer.h"

// What the user chooses. Qualities are in the container's own scale (AVI 0-10000, MOV 0-1024).
struct GeCodecChoice
{
  uint32 codec = 0;             // a tag of the container's table
  int32 quality = 0;            // spatial quality
  int32 temporalQuality = 0;    // MOV
  int32 frameRate = 0;          // MOV: frames per second, 16.16 fixed point
  int32 keyFrames = 0;          // a key frame every n frames, 0 none asked for
  int32 depth = 0;              // MOV: compression depth in bits, 0 the codec's
  int32 dataRate = 0;           // AVI: kilobytes a second; MOV: bytes a second; 0 none
  int32 frameDuration = 0;      // MOV
  int32 minQuality = 0;         // MOV
  int32 minTemporalQuality = 0; // MOV
  friend bool operator==(const GeCodecChoice&, const GeCodecChoice&) = default;
};

struct GeCodecChooserRequest
{
  int32 container = GE_MOVIE_CONTAINER_AVI;
  String title;
  std::vector<GeMovieCodec> codecs; // what may be chosen
  bool offersKeyFrames = true;
  bool offersDataRate = true;
};

class GeCodecChooser
{
public:
  virtual ~GeCodecChooser() = default;
  // Modal; choice holds the start and, when the answer is true, what was chosen.
  virtual bool Choose(const GeCodecChooserRequest& request, GeCodecChoice& choice) = 0;
};

// Installs the chooser (not owned; null: none, every request cancels).
void GeSetCodecChooser(GeCodecChooser* chooser);
GeCodecChooser* GeGetCodecChooser();

// Offers the container's encoders under title, starting from choice. True and choice replaced when the
// user confirmed a codec among those offered; choice untouched otherwise.
bool GeChooseCodec(int32 container, const String& title, GeCodecChoice* choice);
