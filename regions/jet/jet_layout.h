#pragma once

// Where a Jet 4 file keeps what the reader needs: page types, the fields of data pages and table
// definition pages, row flags and column types. Offsets are bytes from the start of a page (of the
// joined table definition for its fields), little-endian.

#include <cstddef>
#include <cstdint>

namespace miyoutong::jet {

// Page types, the first byte of every page.
inline constexpr unsigned char kDataPage = 0x01;
inline constexpr unsigned char kDefinitionPage = 0x02;
inline constexpr unsigned char kUsageBitmapPage = 0x05;

// A data page: the table it belongs to, then its row count and row offset table.
inline constexpr std::size_t kDataPageTableOffset = 4;
inline constexpr std::size_t kDataPageRowCountOffset = 12;
inline constexpr std::size_t kDataPageRowTableOffset = 14;
// A row offset: the row's start within the page and two flags. A deleted row has both; a row
// moved away holds the 4-byte pointer of its new place (kRowOverflow alone), and that new place
// is marked kRowMoved alone, so that a scan reads it once, through the pointer.
inline constexpr unsigned kRowStartMask = 0x1FFF;
inline constexpr unsigned kRowMoved = 0x8000;
inline constexpr unsigned kRowOverflow = 0x4000;
inline constexpr unsigned kRowDeleted = kRowMoved | kRowOverflow;
// A row pointer names its row in its low byte.
inline constexpr unsigned kRowsAPointerNames = 256;

// A table definition: the first page whole, then each further page of its chain without its
// 8-byte header.
inline constexpr std::size_t kDefinitionNextPageOffset = 4;
inline constexpr std::size_t kDefinitionContinuationHeader = 8;
inline constexpr std::size_t kDefinitionRowCountOffset = 16;
inline constexpr std::size_t kDefinitionVariableColumnsOffset = 43;
inline constexpr std::size_t kDefinitionColumnCountOffset = 45;
inline constexpr std::size_t kDefinitionRealIndexCountOffset = 51;
inline constexpr std::size_t kDefinitionUsageMapOffset = 55;
inline constexpr std::size_t kDefinitionRealIndexesOffset = 63;
inline constexpr std::size_t kRealIndexEntrySize = 12;
// One column's entry; the names follow all entries, each a 2-byte length and the name itself.
inline constexpr std::size_t kColumnEntrySize = 25;
inline constexpr std::size_t kColumnTypeOffset = 0;
inline constexpr std::size_t kColumnNumberOffset = 5;
inline constexpr std::size_t kColumnVariableIndexOffset = 7;
inline constexpr std::size_t kColumnFlagsOffset = 15;
inline constexpr std::size_t kColumnFixedOffsetOffset = 21;
inline constexpr unsigned char kColumnFixedLength = 0x01;
// Jet's own limit of 64 characters, as UTF-16.
inline constexpr std::size_t kMaximumNameBytes = 128;

// Usage maps: a start page and a bitmap, or a list of bitmap pages whose bitmaps start at byte 4.
inline constexpr unsigned char kInlineUsageMap = 0x00;
inline constexpr unsigned char kPagedUsageMap = 0x01;
inline constexpr std::size_t kInlineMapBitmapOffset = 5;
inline constexpr std::size_t kUsageBitmapPageHeader = 4;

// Column types.
inline constexpr unsigned char kBoolean = 0x01;
inline constexpr unsigned char kByte = 0x02;
inline constexpr unsigned char kInteger = 0x03;
inline constexpr unsigned char kLongInteger = 0x04;
inline constexpr unsigned char kSingle = 0x06;
inline constexpr unsigned char kDouble = 0x07;
inline constexpr unsigned char kCurrency = 0x05;
inline constexpr unsigned char kDateTime = 0x08;
inline constexpr unsigned char kBinary = 0x09;
inline constexpr unsigned char kText = 0x0A;
inline constexpr unsigned char kOle = 0x0B;
inline constexpr unsigned char kMemo = 0x0C;
inline constexpr unsigned char kGuid = 0x0F;
inline constexpr unsigned char kNumeric = 0x10;

// The system catalogue (MSysObjects): its definition page, and what marks a user table.
inline constexpr std::uint32_t kCataloguePage = 2;
inline constexpr std::int64_t kTableObject = 1;
inline constexpr std::uint32_t kSystemObjectFlags = 0x80000002;
inline constexpr std::uint32_t kObjectPageMask = 0x00FFFFFF;

}  // namespace miyoutong::jet
