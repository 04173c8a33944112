#pragma once
// Resources of the about box; shared with the resource script.
#define IDB_ABOUT_PICTURE 101
