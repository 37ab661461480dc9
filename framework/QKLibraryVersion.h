// Version of the framework library: major 5, minor 27.
#pragma once

int QKLibraryVersion();                // 527
const char* QKLibraryVersionText();    // "5.27"
