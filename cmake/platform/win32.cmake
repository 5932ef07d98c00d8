# Windows: the Win32 front end; code page 936 through WideCharToMultiByte, MD5 from CNG,
# the floating-point reset through the runtime's _controlfp (SSE as well as x87).
set(platform_codec win32/codec_win32.cpp)
set(platform_digest win32/digest_cng.cpp)
set(platform_floating_point win32/floating_point_win32.cpp)
set(platform_libraries bcrypt)
set(platform_front_end win32)
# The runtime is static: the number texts come from the portable conversions on the
# runtime's printf and strtod (mingw-w64's own, correctly rounded), not from the
# floating-point <charconv>, which would add about 200 kB to the program.
set(platform_portable_decimal ON)
