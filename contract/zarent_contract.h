/*
 * The contract between the launcher Test_Zarent and its section modules.
 *
 * A section module is a shared library in the launcher's own folder. It exports
 * Create_<module> and Show_<module> with C linkage and the default calling
 * convention; the launcher looks them up by name. When the module's window closes,
 * the module queues ZARENT_WM_USER to the launcher window, which it finds by the
 * class name and title below (see zp_window.h), and the launcher unloads it.
 *
 * Usable from C and C++.
 */
#ifndef ZARENT_CONTRACT_H
#define ZARENT_CONTRACT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The registration record. The launcher owns the one instance and its texts for its
 * whole run; a module reads the texts (a null pointer is empty text) and writes only
 * Regim. Texts are NUL-terminated, in code page 1251. */
typedef struct TPup_Data {
    const char *Name;
    const char *Group;
    const char *Date;
    unsigned char Regim; /* 1 = training, 0 = testing */
} TPup_Data;

#define ZARENT_REGIM_TESTING 0
#define ZARENT_REGIM_TRAINING 1

/* Entry points. `window` is the launcher's main window (a QWidget* on this platform). */
typedef unsigned char (*Zarent_Create_Fn)(void *window);
typedef unsigned char (*Zarent_Show_Fn)(void *window, TPup_Data *record);

/* The completion message: the window message number of the original platform, and
 * the event type the platform layer queues for it (QEvent::User + WM_USER). */
#define ZARENT_WM_USER 0x0400
#define ZARENT_COMPLETION_EVENT (1000 + ZARENT_WM_USER)

/* How a module finds the launcher window. The title is in code page 1251:
 * "ЗЕЛОР (ВИНСК) - кафедра "Тавролин"". */
#define ZARENT_LAUNCHER_CLASS "TSel_Var"
#define ZARENT_LAUNCHER_TITLE_CP1251 \
    "\xC7\xC5\xCB\xCE\xD0 (\xC2\xC8\xCD\xD1\xCA) - \xEA\xE0\xF4\xE5\xE4\xF0\xE0 \"\xD2\xE0\xE2\xF0\xEE\xEB\xE8\xED\""

/* Section libraries by section number 1..4: base names; the platform layer adds the
 * platform's suffix (".so" here, ".dll" on Windows). */
#define ZARENT_MODULE_1 "Vt_Ring"
#define ZARENT_MODULE_2 "Ic_Plot"
#define ZARENT_MODULE_3 "Fuel"
#define ZARENT_MODULE_4 "Balance"

#define ZARENT_CREATE_PREFIX "Create_"
#define ZARENT_SHOW_PREFIX "Show_"

#if defined(_WIN32)
#define ZARENT_MODULE_SUFFIX ".dll"
#define ZARENT_EXPORT __declspec(dllexport)
#else
#define ZARENT_MODULE_SUFFIX ".so"
#define ZARENT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif

#endif
