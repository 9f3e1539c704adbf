// Parameters of a sound sequence: the sound's name, the load, play and stop buttons and the texts
// about the sound's size, rate, length, channels and bits.
enum
{
  SOUNDSEQUENCE_NAME = 1001,
  SOUNDSEQUENCE_LOAD = 1002,
  SOUNDSEQUENCE_PLAY = 1003,
  SOUNDSEQUENCE_SIZE = 1004,
  SOUNDSEQUENCE_RATE = 1005,
  SOUNDSEQUENCE_LENGTH = 1006,
  SOUNDSEQUENCE_CHANNELS = 1007,
  SOUNDSEQUENCE_BITS = 1008,
  SOUNDSEQUENCE_SETTING = 1009,
  SOUNDSEQUENCE_STOP = 1010,
};
