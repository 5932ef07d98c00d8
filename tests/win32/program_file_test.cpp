// yaoheng.exe as a file: its version record and its icon, read back with the system's
// own version and resource functions. YAOHENG_EXE names the file.
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring ProgramFile() {
  const wchar_t* path = _wgetenv(L"YAOHENG_EXE");
  return path != nullptr ? path : L"";
}

class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(ProgramFile().empty()) << "YAOHENG_EXE is not set"; }
};

TEST_F(ProgramFileTest, VersionRecordGivesVersionOneAndTheDescription) {
  const std::wstring file = ProgramFile();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version record in the program file";
  std::vector<BYTE> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The string table the record itself names as its translation.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
           translation->code_page);

  struct Field {
    const wchar_t* name;
    const wchar_t* value;
  };
  const Field fields[] = {
      {L"FileDescription", L"只需要输入你的名字就可以算出你的人品得几分"},
      {L"FileVersion", L"1.0.0.0"},
      {L"ProductVersion", L"1.0.0.0"},
  };
  for (const Field& field : fields) {
    const std::wstring query = std::wstring(block) + field.name;
    wchar_t* value = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << "no " << std::string(query.begin(), query.end());
    EXPECT_EQ(std::wstring(value), field.value);
  }
}

// One picture at every size Windows asks for (16 to 40 for 100 % to 250 % small icons, 32
// to 64 and 72 for large ones, 256 for Explorer's largest views), 32 bits per pixel
// with an alpha channel that is used: clear in the rounded corners, opaque in the
// middle. The system picks each size's own image, so no size is scaled from another.
// The sizes the window loads at 100 % to 200 % are bitmaps; 72 and 256 are PNG.
TEST_F(ProgramFileTest, IconHasEverySizeWithAlpha) {
  const HMODULE module = LoadLibraryExW(ProgramFile().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);

#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)

  const HRSRC group_resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group_resource, nullptr) << "icon group 1, the one the shell shows";
  auto* group = static_cast<BYTE*>(LockResource(LoadResource(module, group_resource)));
  GroupHeader header{};
  std::memcpy(&header, group, sizeof(header));
  std::vector<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    GroupEntry entry{};
    std::memcpy(&entry, group + sizeof(header) + i * sizeof(entry), sizeof(entry));
    const int size = entry.width == 0 ? 256 : entry.width;
    SCOPED_TRACE(size);
    sizes.push_back(size);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bit_count, 32);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(group, TRUE, size, size, LR_DEFAULTCOLOR), entry.id)
        << "the system picks another size's image";

    const HRSRC image_resource = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_NE(image_resource, nullptr);
    const auto* image =
        static_cast<const BYTE*>(LockResource(LoadResource(module, image_resource)));
    const DWORD image_size = SizeofResource(module, image_resource);
    if (size == 72 || size == 256) {
      // The signature, then the IHDR chunk: width and height, big-endian.
      ASSERT_GE(image_size, 24u);
      EXPECT_EQ(std::memcmp(image, "\x89PNG\r\n\x1a\n", 8), 0) << "kept as PNG";
      const auto big_endian = [image](int at) {
        return (std::uint32_t{image[at]} << 24) | (std::uint32_t{image[at + 1]} << 16) |
               (std::uint32_t{image[at + 2]} << 8) | image[at + 3];
      };
      EXPECT_EQ(big_endian(16), static_cast<std::uint32_t>(size));
      EXPECT_EQ(big_endian(20), static_cast<std::uint32_t>(size));
    } else {
      BITMAPINFOHEADER bitmap{};
      ASSERT_GE(image_size, sizeof(bitmap));
      std::memcpy(&bitmap, image, sizeof(bitmap));
      EXPECT_EQ(bitmap.biSize, sizeof(bitmap)) << "kept as a bitmap";
      EXPECT_EQ(bitmap.biWidth, size);
      EXPECT_EQ(bitmap.biHeight, 2 * size) << "colour rows and mask rows";
      EXPECT_EQ(bitmap.biBitCount, 32);
      EXPECT_GE(image_size, sizeof(bitmap) + size * size * 4u);
    }

    // The system makes an icon of that size of it, with the picture's alpha.
    const HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), image_size, TRUE,
                                                0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP made{};
    GetObjectW(info.hbmColor, sizeof(made), &made);
    EXPECT_EQ(made.bmWidth, size);
    EXPECT_EQ(made.bmHeight, size);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS),
              size);
    ReleaseDC(nullptr, screen);
    const auto alpha = [&pixels, size](int x, int y) { return pixels[y * size + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u) << "rounded corner";
    EXPECT_EQ(alpha(size - 1, size - 1), 0u) << "rounded corner";
    EXPECT_EQ(alpha(size / 2, size / 2), 255u) << "middle";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 72, 256}));
  FreeLibrary(module);
}

}  // namespace
