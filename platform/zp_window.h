/*
 * The platform layer's window services callable from C: how a module finds the
 * launcher window and hands control back to it.
 */
#ifndef ZP_WINDOW_H
#define ZP_WINDOW_H

#include "zp_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The visible or hidden top-level window whose class name (the Qt class name) is
 * class_name and whose title is title_cp1251 (code page 1251); null if there is none. */
ZP_API void *zp_find_window(const char *class_name, const char *title_cp1251);

/* Queues (never sends) window message `message` to `window`; the receiver gets an
 * event of type 1000 + message. While a message box of the platform layer is open,
 * the event is held back and queued once the last box has closed, so the receiver
 * never handles it inside the nested loop of a box that module code is waiting on.
 * Returns 1 when queued or held, 0 when window is null. */
ZP_API int zp_post_message(void *window, unsigned int message);

#ifdef __cplusplus
}
#endif

#endif
