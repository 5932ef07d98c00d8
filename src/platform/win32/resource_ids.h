// Identifiers of the program file's resources, shared by yaoheng.rc and the C++ code.
// Plain macros: the resource compiler understands nothing else.
#pragma once

// The icon group with the lowest identifier is the one the shell shows for the file.
#define IDI_YAOHENG 1
