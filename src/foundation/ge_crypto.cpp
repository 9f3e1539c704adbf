// CRC-32 and the block cipher; the initial tables are in ge_crypto_tables.h.
#include "foundation/ge_crypto.h"

#include <cstring>
#include <new>

#include "foundation/ge_crypto_tables.h"

namespace {

// Each entry is the CRC remainder of one byte value, found by eight shift-and-xor steps with the
// reflected polynomial, so Update can handle a whole byte per lookup.
constexpr std::array<uint32, 256> MakeCrcTable()
{
  std::array<uint32, 256> table{};
  for (uint32 n = 0; n < 256; ++n) {
    uint32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32, 256> CRC_TABLE = MakeCrcTable();

// Big-endian: bytes 0-3 form the left half, high byte first, whatever the host's byte order.
uint32 ReadBig(const uint8* p)
{
  return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3];
}

void WriteBig(uint8* p, uint32 v)
{
  p[0] = uint8(v >> 24);
  p[1] = uint8(v >> 16);
  p[2] = uint8(v >> 8);
  p[3] = uint8(v);
}

// Each index sets its own bit; sixteen entries all in 1-16 set exactly bits 1-16 (0x1FFFE) only
// when none repeats, e.g. {1, 1, 3, ...} leaves bit 2 clear.
bool IsPermutation(const BlockCipherKeyOrder& order)
{
  uint32 seen = 0;
  for (uint8 index : order) {
    if (index < 1 || index > 16) return false;
    seen |= 1u << index;
  }
  return seen == 0x1FFFEu;
}

} // namespace

void Crc32::Update(const uint8* data, int32 count)
{
  uint32 crc = crc_;
  for (int32 i = 0; i < count; ++i) crc = CRC_TABLE[(crc ^ data[i]) & 255] ^ (crc >> 8);
  crc_ = crc;
}

void Crc32::UpdateByte(int32 byte) { crc_ = CRC_TABLE[(crc_ ^ uint32(byte)) & 255] ^ (crc_ >> 8); }

std::unique_ptr<BlockCipher> BlockCipher::Create(const uint8* key, int32 keyLength, int32 chaining,
                                                 const BlockCipherKeyOrder& order)
{
  // With nothrow, running out of memory gives the null result instead of an exception.
  std::unique_ptr<BlockCipher> cipher(new (std::nothrow) BlockCipher);
  if (!cipher || !cipher->Init(key, keyLength, chaining, order)) return nullptr;
  return cipher;
}

bool BlockCipher::Init(const uint8* key, int32 keyLength, int32 chaining, const BlockCipherKeyOrder& order)
{
  // Every check comes before any member changes, so a false result leaves the cipher as it was.
  if (!key || keyLength <= 0 || !IsPermutation(order)) return false;
  chaining_ = chaining;
  std::memcpy(p_, BLOCKCIPHER_INITIAL_P, sizeof(p_));
  std::memcpy(s_, BLOCKCIPHER_INITIAL_S, sizeof(s_));

  // The key is cycled: with 5 bytes, the words take bytes 0-3, then 4, 0, 1, 2, and so on.
  int32 at = 0;
  for (uint32& subkey : p_) {
    uint32 word = 0;
    for (int k = 0; k < 4; ++k) {
      word = (word << 8) | key[at];
      if (++at == keyLength) at = 0;
    }
    subkey ^= word;
  }

  // From an all-zero block each encryption replaces the next two table words, and later runs
  // already use the replaced ones: 9 runs rewrite P, 512 the S boxes.
  uint32 left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    Encipher(left, right, order);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      Encipher(left, right, order);
      box[i] = left;
      box[i + 1] = right;
    }
  }
  ResetChain();
  return true;
}

void BlockCipher::ResetChain()
{
  if (!chaining_) return;
  crc_.Reset();
  uint8 bytes[4];
  for (uint32 subkey : p_) {
    WriteBig(bytes, subkey);
    crc_.Update(bytes, 4);
  }
}

// L ^= P0, then sixteen half-rounds alternating between the halves with the inner subkeys in the given
// order, then the halves swap and P17 closes.
void BlockCipher::Encipher(uint32& left, uint32& right, const BlockCipherKeyOrder& order) const
{
  uint32 l = left ^ p_[0], r = right;
  for (int k = 0; k < 16; k += 2) {
    r ^= F(l) ^ p_[order[k]];
    l ^= F(r) ^ p_[order[k + 1]];
  }
  left = r ^ p_[17];
  right = l;
}

// Runs the plain order backwards, P17 first and P0 last, so it inverts only encryption with the
// plain order, which is the order EncryptBlock uses.
void BlockCipher::Decipher(uint32& left, uint32& right) const
{
  uint32 l = left ^ p_[17], r = right;
  for (int k = 16; k > 0; k -= 2) {
    r ^= F(l) ^ p_[k];
    l ^= F(r) ^ p_[k - 1];
  }
  left = r ^ p_[0];
  right = l;
}

void BlockCipher::EncryptBlock(uint8 block[8])
{
  uint32 left = ReadBig(block), right = ReadBig(block + 4);
  if (chaining_) {
    // The chain value covers the subkeys and all earlier plaintext, not this block; both halves
    // get the same 32 bits.
    const uint32 chain = crc_.Final();
    crc_.Update(block, 8);
    left ^= chain;
    right ^= chain;
  }
  Encipher(left, right, BLOCKCIPHER_PLAIN_KEY_ORDER);
  WriteBig(block, left);
  WriteBig(block + 4, right);
}

void BlockCipher::DecryptBlock(uint8 block[8])
{
  uint32 left = ReadBig(block), right = ReadBig(block + 4);
  Decipher(left, right);
  if (chaining_) {
    const uint32 chain = crc_.Final();
    left ^= chain;
    right ^= chain;
  }
  WriteBig(block, left);
  WriteBig(block + 4, right);
  // The CRC takes the recovered plaintext as EncryptBlock took it, so blocks must be decrypted in
  // their encryption order after a ResetChain.
  if (chaining_) crc_.Update(block, 8);
}

int32 BlockCipherEncrypt(BlockCipher* cipher, uint8 block[8])
{
  if (!cipher) return 0;
  cipher->EncryptBlock(block);
  return 1;
}

int32 BlockCipherDecrypt(BlockCipher* cipher, uint8 block[8])
{
  if (!cipher) return 0;
  cipher->DecryptBlock(block);
  return 1;
}
