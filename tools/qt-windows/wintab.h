/* Declarations of the Wintab tablet interface (wintab32.dll), version 1.x:
 * the types, structures, constants and functions of its published
 * interface, as far as Qt's windows platform plugin uses them. Supplied for
 * Qt's cross build (tools/build-qt-windows.sh), whose source package leaves
 * the interface's header out; the plugin loads the DLL at run time. */
#ifndef TARNLOK_WINTAB_H
#define TARNLOK_WINTAB_H

#include <windows.h>

#ifndef API
/* API expands to WINAPI unless something defined it earlier. Every function below uses it, so it
   must match the calling convention under which wintab32.dll exports them. */
#define API WINAPI
#endif

/* When STRICT is in effect, DECLARE_HANDLE gives each handle its own distinct pointer type.
   Passing an HCTX where an HMGR is expected then fails to compile instead of converting silently. */
DECLARE_HANDLE(HMGR);
DECLARE_HANDLE(HCTX);
DECLARE_HANDLE(HWTHOOK);

/* WTPKT holds an OR of the PK_ bits below; the context structure's lcPktData, lcPktMode and
   lcMoveMask use it. */
typedef DWORD WTPKT;
typedef DWORD FIX32;

/* Messages, from the default base. */
#define WT_DEFBASE 0x7FF0
/* The messages use offsets 0 to 8 of a block of WT_MAXOFFSET + 1 = 16 numbers, so WT_MAX is 0x7FF0
   + 0xF = 0x7FFF, the block's last number. */
#define WT_MAXOFFSET 0xF
#define WT_PACKET (WT_DEFBASE + 0)
#define WT_CTXOPEN (WT_DEFBASE + 1)
#define WT_CTXCLOSE (WT_DEFBASE + 2)
#define WT_CTXUPDATE (WT_DEFBASE + 3)
#define WT_CTXOVERLAP (WT_DEFBASE + 4)
#define WT_PROXIMITY (WT_DEFBASE + 5)
#define WT_INFOCHANGE (WT_DEFBASE + 6)
#define WT_CSRCHANGE (WT_DEFBASE + 7)
#define WT_PACKETEXT (WT_DEFBASE + 8)
#define WT_MAX (WT_DEFBASE + WT_MAXOFFSET)

/* Packet data items, in the order in which they appear in a packet. */
#define PK_CONTEXT 0x0001
/* Each item is a distinct power of two, so items combine by OR: PK_X | PK_Y | PK_NORMAL_PRESSURE
   gives 0x0080 + 0x0100 + 0x0400 = 0x0580. */
#define PK_STATUS 0x0002
#define PK_TIME 0x0004
#define PK_CHANGED 0x0008
#define PK_SERIAL_NUMBER 0x0010
#define PK_CURSOR 0x0020
#define PK_BUTTONS 0x0040
#define PK_X 0x0080
#define PK_Y 0x0100
#define PK_Z 0x0200
#define PK_NORMAL_PRESSURE 0x0400
#define PK_TANGENT_PRESSURE 0x0800
#define PK_ORIENTATION 0x1000
#define PK_ROTATION 0x2000

/* Information categories of WTInfo. */
#define WTI_INTERFACE 1
#define WTI_STATUS 2
#define WTI_DEFCONTEXT 3
#define WTI_DEFSYSCTX 4
#define WTI_DEVICES 100
#define WTI_CURSORS 200
#define WTI_EXTENSIONS 300
#define WTI_DDCTXS 400
#define WTI_DSCTXS 500

/* Indexes of WTI_INTERFACE. */
#define IFC_WINTABID 1
#define IFC_SPECVERSION 2
#define IFC_IMPLVERSION 3
#define IFC_NDEVICES 4
#define IFC_NCURSORS 5
#define IFC_NCONTEXTS 6
#define IFC_CTXOPTIONS 7
#define IFC_CTXSAVESIZE 8
#define IFC_NEXTENSIONS 9
#define IFC_NMANAGERS 10

/* Indexes of WTI_DEVICES. */
#define DVC_NAME 1
#define DVC_HARDWARE 2
#define DVC_NCSRTYPES 3
#define DVC_FIRSTCSR 4
#define DVC_PKTRATE 5
#define DVC_PKTDATA 6
#define DVC_PKTMODE 7
#define DVC_CSRDATA 8
#define DVC_XMARGIN 9
#define DVC_YMARGIN 10
#define DVC_ZMARGIN 11
#define DVC_X 12
#define DVC_Y 13
#define DVC_Z 14
#define DVC_NPRESSURE 15
#define DVC_TPRESSURE 16
#define DVC_ORIENTATION 17
#define DVC_ROTATION 18
#define DVC_PNPID 19

/* Indexes of WTI_CURSORS. */
#define CSR_NAME 1
#define CSR_ACTIVE 2
#define CSR_PKTDATA 3
#define CSR_BUTTONS 4
#define CSR_BUTTONBITS 5
#define CSR_BTNNAMES 6
#define CSR_BUTTONMAP 7
#define CSR_SYSBTNMAP 8
#define CSR_NPBUTTON 9
#define CSR_NPBTNMARKS 10
#define CSR_NPRESPONSE 11
#define CSR_TPBUTTON 12
#define CSR_TPBTNMARKS 13
#define CSR_TPRESPONSE 14
#define CSR_PHYSID 15
#define CSR_MODE 16
#define CSR_MINPKTDATA 17
#define CSR_MINBUTTONS 18
#define CSR_CAPABILITIES 19
#define CSR_TYPE 20

/* Context options (lcOptions). */
#define CXO_SYSTEM 0x0001
/* Single-bit flags, combined by OR in lcOptions; CXO_SYSTEM | CXO_MESSAGES, for example, is
   0x0005. */
#define CXO_PEN 0x0002
#define CXO_MESSAGES 0x0004
#define CXO_CSRMESSAGES 0x0008
#define CXO_MGNINSIDE 0x4000
#define CXO_MARGIN 0x8000

/* Context status (lcStatus). */
#define CXS_DISABLED 0x0001
#define CXS_OBSCURED 0x0002
#define CXS_ONTOP 0x0004

/* Context locks (lcLocks). */
#define CXL_INSIZE 0x0001
#define CXL_INASPECT 0x0002
#define CXL_SENSITIVITY 0x0004
#define CXL_MARGIN 0x0008
#define CXL_SYSOUT 0x0010

typedef struct tagAXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
} AXIS, *PAXIS, *LPAXIS;

/* ORIENTATION and ROTATION each hold three plain ints in a fixed order; their layout has to match
   what the DLL writes, so the fields must not be reordered or retyped. */
typedef struct tagORIENTATION {
    int orAzimuth;
    int orAltitude;
    int orTwist;
} ORIENTATION, *PORIENTATION, *LPORIENTATION;

typedef struct tagROTATION {
    int roPitch;
    int roRoll;
    int roYaw;
} ROTATION, *PROTATION, *LPROTATION;

/* LCNAMELEN counts characters, not bytes: lcName takes 40 bytes in LOGCONTEXTA and 80 in
   LOGCONTEXTW, since WCHAR is two bytes on Windows. */
#define LCNAMELEN 40

/* One macro stamps out both structures, so the A and W versions differ only in lcName's character
   type and cannot drift apart when a field changes. It is #undef'd right after use. */
#define TARNLOK_WINTAB_LOGCONTEXT(name, character) \
    typedef struct tag##name {                      \
        character lcName[LCNAMELEN];                \
        UINT lcOptions;                             \
        UINT lcStatus;                              \
        UINT lcLocks;                               \
        UINT lcMsgBase;                             \
        UINT lcDevice;                              \
        UINT lcPktRate;                             \
        WTPKT lcPktData;                            \
        WTPKT lcPktMode;                            \
        WTPKT lcMoveMask;                           \
        DWORD lcBtnDnMask;                          \
        DWORD lcBtnUpMask;                          \
        LONG lcInOrgX;                              \
        LONG lcInOrgY;                              \
        LONG lcInOrgZ;                              \
        LONG lcInExtX;                              \
        LONG lcInExtY;                              \
        LONG lcInExtZ;                              \
        LONG lcOutOrgX;                             \
        LONG lcOutOrgY;                             \
        LONG lcOutOrgZ;                             \
        LONG lcOutExtX;                             \
        LONG lcOutExtY;                             \
        LONG lcOutExtZ;                             \
        FIX32 lcSensX;                              \
        FIX32 lcSensY;                              \
        FIX32 lcSensZ;                              \
        BOOL lcSysMode;                             \
        int lcSysOrgX;                              \
        int lcSysOrgY;                              \
        int lcSysExtX;                              \
        int lcSysExtY;                              \
        FIX32 lcSysSensX;                           \
        FIX32 lcSysSensY;                           \
    } name, *P##name, *LP##name;

/* Token pasting turns each call into the struct tag plus three type names, for example
   tagLOGCONTEXTA, LOGCONTEXTA, PLOGCONTEXTA and LPLOGCONTEXTA. */
TARNLOK_WINTAB_LOGCONTEXT(LOGCONTEXTA, char)
TARNLOK_WINTAB_LOGCONTEXT(LOGCONTEXTW, WCHAR)
#undef TARNLOK_WINTAB_LOGCONTEXT

#ifdef UNICODE
typedef LOGCONTEXTW LOGCONTEXT;
/* Because lcName comes first, every later field of the W structure sits 40 bytes further on than
   in the A one. Handing one structure to the other variant's function would misread all of those
   fields. */
typedef PLOGCONTEXTW PLOGCONTEXT;
typedef LPLOGCONTEXTW LPLOGCONTEXT;
#else
typedef LOGCONTEXTA LOGCONTEXT;
typedef PLOGCONTEXTA PLOGCONTEXT;
typedef LPLOGCONTEXTA LPLOGCONTEXT;
#endif

/* The functions of wintab32.dll, for those that link against it. */
#ifdef __cplusplus
extern "C" {
#endif
/* These are plain declarations; code that loads the DLL at run time needs pointer types with the
   same signatures and API convention. The output argument is an untyped LPVOID, so nothing checks
   that the buffer fits what category and index ask for. */
UINT API WTInfoA(UINT category, UINT index, LPVOID output);
UINT API WTInfoW(UINT category, UINT index, LPVOID output);
/* No macro here picks between the A and W variants, so callers name the one that matches their
   LOGCONTEXT structure. */
HCTX API WTOpenA(HWND window, LPLOGCONTEXTA context, BOOL enable);
HCTX API WTOpenW(HWND window, LPLOGCONTEXTW context, BOOL enable);
BOOL API WTClose(HCTX context);
/* The packets buffer is untyped too; its layout follows the PK_ items chosen in the context, in
   the order listed above. */
int API WTPacketsGet(HCTX context, int count, LPVOID packets);
BOOL API WTPacket(HCTX context, UINT serial, LPVOID packet);
BOOL API WTEnable(HCTX context, BOOL enable);
BOOL API WTOverlap(HCTX context, BOOL top);
BOOL API WTGetA(HCTX context, LPLOGCONTEXTA out);
BOOL API WTGetW(HCTX context, LPLOGCONTEXTW out);
BOOL API WTSetA(HCTX context, LPLOGCONTEXTA in);
BOOL API WTSetW(HCTX context, LPLOGCONTEXTW in);
int API WTQueueSizeGet(HCTX context);
BOOL API WTQueueSizeSet(HCTX context, int size);
#ifdef __cplusplus
}
#endif

#endif
