/*
 * Tests Crc32 against fixed check values and BlockCipher against fixed vectors for the plain key
 * order, a pinned output for the program key order, key cycling, chained encryption and the
 * refusal of bad input. The local helpers move 64-bit values in and out of 8-byte blocks so
 * vectors can be written as integers. Encipher also checks that decryption restores the plaintext.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ge_crypto.h"

namespace {

// Reads the block big-endian: the first byte becomes the most significant, so bytes 1 to 8 read as
// 0x0102030405060708.
uint64 ReadBlock(const uint8* block)
{
  uint64 v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | block[i];
  return v;
}

// Inverse of ReadBlock: the lowest byte of v goes to block[7].
void WriteBlock(uint8* block, uint64 v)
{
  for (int i = 7; i >= 0; --i, v >>= 8) block[i] = uint8(v);
}

uint64 Encipher(uint64 key, uint64 plain, const BlockCipherKeyOrder& order)
{
  uint8 keyBytes[8], block[8];
  WriteBlock(keyBytes, key);
  WriteBlock(block, plain);
  auto cipher = BlockCipher::Create(keyBytes, 8, 0, order);
  EXPECT_TRUE(cipher);
  // A failed Create has already failed the test; returning 0 only avoids using a null cipher.
  if (!cipher) return 0;
  cipher->EncryptBlock(block);
  const uint64 result = ReadBlock(block);
  cipher->DecryptBlock(block);
  EXPECT_EQ(ReadBlock(block), plain);
  return result;
}

} // namespace

TEST(Crc32, StandardCheckValues)
{
  struct Case
  {
    const char* text;
    uint32 crc;
  };
  const Case cases[] = {
    {"", 0x00000000u},
    {"a", 0xE8B7BE43u},
    {"123456789", 0xCBF43926u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    Crc32 crc;
    crc.Update(reinterpret_cast<const uint8*>(c.text), int32(std::strlen(c.text)));
    EXPECT_EQ(crc.Final(), c.crc) << c.text;

    Crc32 bytewise;
    // Feeding byte by byte must give the same checksum as one Update over the whole text, and the
    // empty text gets no update at all.
    for (const char* p = c.text; *p; ++p) bytewise.UpdateByte(uchar(*p));
    EXPECT_EQ(bytewise.Final(), c.crc) << c.text;
  }
  Crc32 crc;
  crc.Update(reinterpret_cast<const uint8*>("junk"), 4);
  // Reset discards the earlier input, so the result equals the check value of the later input
  // alone.
  crc.Reset();
  crc.Update(reinterpret_cast<const uint8*>("123456789"), 9);
  EXPECT_EQ(crc.Final(), 0xCBF43926u);
}

TEST(BlockCipher, PlainKeyOrderGivesPublishedVectors)
{
  struct Case
  {
    uint64 key, plain, cipher;
  };
  const Case cases[] = {
    {0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull},
    {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull},
    {0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
    {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull},
    {0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encipher(c.key, c.plain, BLOCKCIPHER_PLAIN_KEY_ORDER), c.cipher) << std::hex << c.key;
}

// Compiled script files depend on the program's key order: this pins its output so that it never changes.
TEST(BlockCipher, ProgramKeyOrderIsFixedAndNotThePlainOne)
{
  const uint64 zeros = Encipher(0, 0, BLOCKCIPHER_KEY_ORDER);
  EXPECT_NE(zeros, 0x4EF997456198DD78ull);
  EXPECT_EQ(zeros, 0x319226293696B001ull);
}

TEST(BlockCipher, KeyBytesCycle)
{
  const uint8 five[] = {'H', 'a', 'l', 'v', 'e'};
  // The ten bytes are the five repeated, so both keys must encrypt the same block alike.
  const uint8 ten[] = {'H', 'a', 'l', 'v', 'e', 'H', 'a', 'l', 'v', 'e'};
  auto a = BlockCipher::Create(five, 5, 0);
  auto b = BlockCipher::Create(ten, 10, 0);
  ASSERT_TRUE(a && b);
  uint8 x[8] = {1, 2, 3, 4, 5, 6, 7, 8}, y[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  a->EncryptBlock(x);
  b->EncryptBlock(y);
  EXPECT_EQ(ReadBlock(x), ReadBlock(y));
}

TEST(BlockCipher, ChainedSequenceRoundTrips)
{
  const std::string key = "0123456789abcdef";
  const auto* keyBytes = reinterpret_cast<const uint8*>(key.data());
  // Writer and reader are separate instances, each with its own chain state, so the reader
  // decrypts in the order the writer encrypted.
  auto writer = BlockCipher::Create(keyBytes, int32(key.size()), 1);
  auto reader = BlockCipher::Create(keyBytes, int32(key.size()), 1);
  ASSERT_TRUE(writer && reader);

  uint8 data[32] = {}; // four identical blocks of zeros
  writer->EncryptBlock(data);
  writer->EncryptBlock(data + 8);
  writer->EncryptBlock(data + 16);
  writer->EncryptBlock(data + 24);
  // Chaining makes equal plaintext blocks encipher differently.
  EXPECT_NE(ReadBlock(data), ReadBlock(data + 8));
  EXPECT_NE(ReadBlock(data + 8), ReadBlock(data + 16));

  uint8 copy[32];
  std::memcpy(copy, data, 32);
  for (int i = 0; i < 32; i += 8) reader->DecryptBlock(data + i);
  for (uint8 byte : data) EXPECT_EQ(byte, 0);

  // Out of order, the chain does not give the plaintext back; after ResetChain it does from the start.
  reader->ResetChain();
  reader->DecryptBlock(copy + 8);
  EXPECT_NE(ReadBlock(copy + 8), 0u);
  reader->ResetChain();
  reader->DecryptBlock(copy);
  EXPECT_EQ(ReadBlock(copy), 0u);
}

TEST(BlockCipher, RefusesBadInputAndNullCipher)
{
  const uint8 key[] = {1, 2, 3};
  EXPECT_FALSE(BlockCipher::Create(nullptr, 3, 0));
  EXPECT_FALSE(BlockCipher::Create(key, 0, 0));
  BlockCipherKeyOrder twice = BLOCKCIPHER_PLAIN_KEY_ORDER;
  // Setting one entry of the plain order to 1 makes Create refuse that order, just as it refuses a
  // null key or a zero length.
  twice[3] = 1;
  EXPECT_FALSE(BlockCipher::Create(key, 3, 0, twice));

  uint8 block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The free functions return 0 for a null cipher and leave the block untouched, and return 1
  // after a real encryption or decryption.
  EXPECT_EQ(BlockCipherEncrypt(nullptr, block), 0);
  EXPECT_EQ(BlockCipherDecrypt(nullptr, block), 0);
  EXPECT_EQ(ReadBlock(block), 0x0102030405060708ull);

  auto cipher = BlockCipher::Create(key, 3, 0);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(BlockCipherEncrypt(cipher.get(), block), 1);
  EXPECT_NE(ReadBlock(block), 0x0102030405060708ull);
  EXPECT_EQ(BlockCipherDecrypt(cipher.get(), block), 1);
  EXPECT_EQ(ReadBlock(block), 0x0102030405060708ull);
}
