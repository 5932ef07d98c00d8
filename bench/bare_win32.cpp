// The reference for yaoheng.exe's start-up, memory and size: a window of the same size,
// frame and background, centred the same way, with nothing in it. Built with the same
// toolchain, flags and static runtime as the program.
//
// Built as bench_bare_win32_cng (YAOHENG_BARE_WITH_CNG) it first takes one MD5 digest from
// CNG, as the program does for its score: what the system's crypto alone adds to the
// memory of a window. The plain build stays free of it, for the size reference.
#include <windows.h>
#ifdef YAOHENG_BARE_WITH_CNG
#include <bcrypt.h>
#endif

namespace {

LRESULT CALLBACK BareWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  // Escape closes it, as it closes the program's window.
  if (message == WM_KEYDOWN && w == VK_ESCAPE) {
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

#ifdef YAOHENG_BARE_WITH_CNG
void DigestOnce() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0) != 0) return;
  UCHAR digest[16];
  UCHAR name[] = {'a', 'b', 'c'};
  BCryptHash(algorithm, nullptr, 0, name, sizeof name, digest, sizeof digest);
  BCryptCloseAlgorithmProvider(algorithm, 0);
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#ifdef YAOHENG_BARE_WITH_CNG
  DigestOnce();
#endif
  constexpr int kWidth = 414;
  constexpr int kHeight = 222;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &BareWindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
  window_class.lpszClassName = L"YaohengBareWindow";
  if (RegisterClassExW(&window_class) == 0) return 1;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"\u66dc\u8861\u5323", style, left,
                                top, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
