#pragma once
// What libquorvantixcom.so shows to its users: only classes and types marked with QXC_API.
// Everything else of the library is compiled with hidden visibility.
#define QXC_API __attribute__((visibility("default")))
// A member of a QXC_API class that stays inside the library.
#define QXC_INTERNAL __attribute__((visibility("hidden")))
