/* Common declarations of the maker's five libraries (reader protocol, serial, USB, TCP/IP and
 * function-unit library): symbol export and C linkage. Included by their public headers only.
 */
#ifndef VORN_READER_QS_API_H
#define VORN_READER_QS_API_H

#if defined(__GNUC__)
#define QS_API __attribute__((visibility("default")))
#else
#define QS_API
#endif

#ifdef __cplusplus
#define QS_BEGIN_DECLS extern "C" {
#define QS_END_DECLS }
#else
#define QS_BEGIN_DECLS
#define QS_END_DECLS
#endif

/* Handles of the port libraries tell their kind by their bits; every handle is positive. */
#define QS_HANDLE_USB_BIT 0x10000000
#define QS_HANDLE_TCP_BIT 0x20000000
#define QS_HANDLE_PORT_INTERFACE_BIT 0x40000000
#define QS_HANDLE_KIND_MASK 0xF0000000u

#endif
