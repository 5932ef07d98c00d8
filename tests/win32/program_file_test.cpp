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

// One image of 72 x 72 pixels, 32 bits per pixel, whose alpha channel is used: clear in
// the rounded corners, opaque in the middle.
TEST_F(ProgramFileTest, IconIsOne72By72ImageWithAlpha) {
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
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, group_resource)));
  GroupHeader header{};
  std::memcpy(&header, group, sizeof(header));
  ASSERT_EQ(header.count, 1);
  GroupEntry entry{};
  std::memcpy(&entry, group + sizeof(header), sizeof(entry));
  EXPECT_EQ(entry.width, 72);
  EXPECT_EQ(entry.height, 72);
  EXPECT_EQ(entry.bit_count, 32);

  const HRSRC image_resource = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
  ASSERT_NE(image_resource, nullptr);
  const auto* image = static_cast<const BYTE*>(LockResource(LoadResource(module, image_resource)));
  const DWORD image_size = SizeofResource(module, image_resource);
  BITMAPINFOHEADER bitmap{};
  ASSERT_GE(image_size, sizeof(bitmap));
  std::memcpy(&bitmap, image, sizeof(bitmap));
  EXPECT_EQ(bitmap.biWidth, 72);
  EXPECT_EQ(bitmap.biHeight, 144) << "colour rows and mask rows";
  EXPECT_EQ(bitmap.biBitCount, 32);
  ASSERT_GE(image_size, sizeof(bitmap) + 72u * 72u * 4u);

  // Rows run bottom-up, BGRA.
  const BYTE* pixels = image + bitmap.biSize;
  const auto alpha = [pixels](int x, int y) { return pixels[((71 - y) * 72 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0) << "rounded corner";
  EXPECT_EQ(alpha(71, 71), 0) << "rounded corner";
  EXPECT_EQ(alpha(36, 36), 255) << "middle";

  // The system makes a 72 x 72 icon of it.
  const HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), image_size, TRUE,
                                              0x00030000, 0, 0, LR_DEFAULTCOLOR);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP made{};
  GetObjectW(info.hbmColor, sizeof(made), &made);
  EXPECT_EQ(made.bmWidth, 72);
  EXPECT_EQ(made.bmHeight, 72);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  FreeLibrary(module);
}

}  // namespace
