/*
 * ZP_API exports symbols from the Windows DLL when ZP_BUILDING is defined, imports them otherwise,
 * and gives default visibility elsewhere.
 */
#ifndef ZP_EXPORT_H
#define ZP_EXPORT_H

#if defined(_WIN32)
#ifdef ZP_BUILDING
#define ZP_API __declspec(dllexport)
#else
#define ZP_API __declspec(dllimport)
#endif
#else
#define ZP_API __attribute__((visibility("default")))
#endif

#endif
