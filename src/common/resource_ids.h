#pragma once
// Identifiers of the program's resources: plain defines, shared with the resource scripts.
#define IDI_PINDRAKE 1
#define IDB_ABOUT_PICTURE 101
