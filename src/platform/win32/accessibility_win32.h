// What screen readers see of the Win32 front end's controls. Each control answers for
// its client object (MSAA) with the system's own object, with the role, name, state or
// default action that this program knows better laid over it; the panel's lines are
// its window text, and each new line is announced.
#pragma once

#include <windows.h>

#include <string>

namespace yaoheng::platform::win32 {

// Where a control's object differs from the system's.
struct ReaderFacts {
  LONG role = 0;               // 0: the system's
  std::wstring name;           // empty: the system's (the window text)
  DWORD extra_state = 0;       // added to the system's state
  bool name_is_value = false;  // the value reads as the name (the panel's lines)
  bool press = false;          // default action "Press", which clicks the button
};

// A reader asked MainWindow for one of its objects: the system answers for it.
void NoteReaderAsked();

// Answers WM_GETOBJECT. True with the result for the client object; false where the
// window procedure should pass the message on.
bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, const ReaderFacts& facts,
                     LRESULT* result);

// A system control (EDIT, BUTTON) answers with `facts` from now on, for its life.
bool AttachReaderFacts(HWND control, const ReaderFacts& facts);

// Whether a reader has asked any of the program's windows for an object. Until one does,
// the panel's text is not handed to the system at all.
bool ReaderSeen();

// The panel's readable text became `text` (lines joined by CR LF): its window text, so
// that every reader reads it live, and a name change for its client object. With
// `new_line`, that line has just been drawn and is announced as well.
void SetPanelText(HWND panel, const std::wstring& text, const std::wstring* new_line);

}  // namespace yaoheng::platform::win32
