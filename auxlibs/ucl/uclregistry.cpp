/*
 * Ties the names of the registry's root keys to their numeric handles in one constant table.
 */
#include "auxlibs/ucl/uclregistry.h"

// Entries i and i + 7 share a key: 1 is HKEY_CURRENT_USER and 8 is HKCU, both 0x80000001.
const TRootKey UclRootKeys[14] = {
    {0x80000000, "HKEY_CLASSES_ROOT", ""},
    {0x80000001, "HKEY_CURRENT_USER", ""},
    {0x80000002, "HKEY_LOCAL_MACHINE", ""},
    {0x80000003, "HKEY_USERS", ""},
    {0x80000004, "HKEY_PERFORMANCE_DATA", ""},
    {0x80000005, "HKEY_CURRENT_CONFIG", ""},
    {0x80000006, "HKEY_DYN_DATA", ""},
    {0x80000000, "HKCR", ""},
    {0x80000001, "HKCU", ""},
    {0x80000002, "HKLM", ""},
    {0x80000003, "HKUS", ""},
    {0x80000004, "HKPD", ""},
    {0x80000005, "HKCC", ""},
    {0x80000006, "HKDD", ""},
};
