#pragma once
// Webvisit.dll: opens a document with the program the system associates with it.
// The caller owns the path; the functions only read it. They run on the caller's thread.

#ifdef WEBVISIT_BUILD
#define WEBVISIT_API extern "C" __declspec(dllexport)
#else
#define WEBVISIT_API extern "C" __declspec(dllimport)
#endif

// path: NUL-terminated, in the system code page. Gives 1 when the shell fails, else 0.
WEBVISIT_API int __stdcall Webvisit(const char* path);
// The same for a UTF-16 path, so that names outside the code page open too.
WEBVISIT_API int __stdcall WebvisitW(const wchar_t* path);
