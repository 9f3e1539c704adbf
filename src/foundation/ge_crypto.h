// CRC-32 (the reflected CRC of polynomial 0xEDB88320, as in zlib and PNG) and the 8-byte block cipher
// that enciphers compiled script files. The cipher is the published 16-round Feistel cipher over the
// hexadecimal digits of pi; only its key schedule takes the inner subkeys in an order of its own
// (BLOCKCIPHER_KEY_ORDER), so its derived subkeys differ from those of the plain cipher. Optionally
// every block is chained to all plaintext before it through a CRC-32.
#pragma once

#include <array>
#include <memory>

#include "foundation/ge_types.h"

class Crc32
{
public:
  void Reset() { crc_ = 0xFFFFFFFFu; }
  void Update(const uint8* data, int32 count);
  void UpdateByte(int32 byte);
  uint32 Final() const { return crc_ ^ 0xFFFFFFFFu; }

private:
  uint32 crc_ = 0xFFFFFFFFu;
};

// The order in which the key schedule's encryptions take the inner subkeys P1-P16 (P0 still starts and
// P17 still ends each of them). Every compiled script file ever written depends on this order: it must
// never change.
using BlockCipherKeyOrder = std::array<uint8, 16>;
inline constexpr BlockCipherKeyOrder BLOCKCIPHER_KEY_ORDER = {1, 8,  15, 6,  13, 4,  11, 2,
                                                              9, 16, 7,  14, 5,  12, 3,  10};
// The plain order; with it the cipher is the published one (useful for checking against its vectors).
inline constexpr BlockCipherKeyOrder BLOCKCIPHER_PLAIN_KEY_ORDER = {1, 2,  3,  4,  5,  6,  7,  8,
                                                                    9, 10, 11, 12, 13, 14, 15, 16};

class BlockCipher
{
public:
  // Null when the key is empty, the order is no permutation of 1-16 or memory runs out.
  static std::unique_ptr<BlockCipher> Create(const uint8* key, int32 keyLength, int32 chaining,
                                             const BlockCipherKeyOrder& order = BLOCKCIPHER_KEY_ORDER);

  // The key schedule, then ResetChain. False (the cipher unchanged) for an empty key or a bad order.
  bool Init(const uint8* key, int32 keyLength, int32 chaining,
            const BlockCipherKeyOrder& order = BLOCKCIPHER_KEY_ORDER);
  // With chaining on, restarts the chain: the CRC is reset and fed the 18 subkeys, high byte first.
  void ResetChain();
  void EncryptBlock(uint8 block[8]);
  void DecryptBlock(uint8 block[8]);

private:
  uint32 F(uint32 x) const
  {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
  }
  void Encipher(uint32& left, uint32& right, const BlockCipherKeyOrder& order) const;
  void Decipher(uint32& left, uint32& right) const;

  uint32 p_[18] = {};
  uint32 s_[4][256] = {};
  int32 chaining_ = 0;
  Crc32 crc_;
};

// Run a cipher's slot on a block; 0 (the block unchanged) without a cipher, else 1.
int32 BlockCipherEncrypt(BlockCipher* cipher, uint8 block[8]);
int32 BlockCipherDecrypt(BlockCipher* cipher, uint8 block[8]);
