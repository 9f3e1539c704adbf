// Parameters of a sound key: the volume (1 is the sound as recorded) and the balance (-1 left ... 1
// right) from the key on.
enum
{
  SOUNDKEY_VOLUME = 1001,
  SOUNDKEY_BALANCE = 1002,
};
