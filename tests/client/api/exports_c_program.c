/* A caller written in C, linked at load time against libTesselClient.so:
 * logs in, manages devices and users, reads and writes settings, and ends
 * the library. Exits 0 when every check held; prints each failed check. */
#define _DEFAULT_SOURCE
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TesselClient.h"

/* Failed checks are counted and the run goes on; the total decides the exit code. */
static int g_failures = 0;
/* Root of all files of the run. Its address also serves as the user pointer handed to
   Tessel_Client_Init. */
static char g_home[512];
/* Atomic, so the callback may come from whichever thread the library uses. */
static atomic_int g_deviceEdited;
static atomic_int g_lastEditedId;

#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__,   \
                    __LINE__, #cond);                                  \
            ++g_failures;                                              \
        }                                                              \
    } while (0)

/* Counts only successful device edits. Comparing the user pointer with g_home also proves that the
   library hands back the one given at Init. The id is stored before the counter rises, so whoever
   sees the new count sees its id too. */
static int TESSEL_CALL OnEvent(int32_t category, int32_t type, int32_t device, int32_t channel,
                               int32_t value, intptr_t data1, intptr_t data2, int32_t extra,
                               void* user)
{
    (void)channel; (void)data1; (void)data2; (void)extra;
    if (user == (void*)g_home && category == EVENT_CAT_DEVICE && type == EVENT_DEVICE_EDITED &&
        value == 1) {
        atomic_store(&g_lastEditedId, device);
        atomic_fetch_add(&g_deviceEdited, 1);
    }
    return 0;
}

/* True for a file or a folder, relative to the home of this run. */
static int Exists(const char* relative)
{
    char path[1024];
    struct stat st;
    snprintf(path, sizeof path, "%s/%s", g_home, relative);
    return stat(path, &st) == 0;
}

/* A missing file counts as not containing the text. At most 65535 bytes are read, leaving one for
   the terminator, so text further on is not found. The buffer is static to keep 64 KiB off the
   stack. */
static int FileContains(const char* relative, const char* text)
{
    char path[1024];
    static char content[65536];
    size_t n;
    FILE* f;
    snprintf(path, sizeof path, "%s/%s", g_home, relative);
    f = fopen(path, "r");
    if (!f)
        return 0;
    n = fread(content, 1, sizeof content - 1, f);
    fclose(f);
    content[n] = '\0';
    return strstr(content, text) != NULL;
}

/* Must run before Tessel_Client_Init so that the environment and install.ini are in place. Exit
   code 2 marks a failed set-up, as against 1 for failed checks. */
static void MakeHome(void)
{
    char ini[600];
    FILE* f;
    snprintf(g_home, sizeof g_home, "%s/exports-c-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
    /* mkdtemp replaces the six X in g_home itself, so from here on the buffer holds the real,
       unique path. */
    if (!mkdtemp(g_home)) {
        perror("mkdtemp");
        exit(2);
    }
    setenv("HALVEX_HOME", g_home, 1);
    snprintf(ini, sizeof ini, "%s/install.ini", g_home);
    f = fopen(ini, "w");
    if (!f)
        exit(2);
    /* Sets the password CheckLogin uses for the first administrator and turns both kinds of LAN
       search off. */
    fputs("[Security]\nInitialAdminPassword=first-secret\n"
          "[LanSearch]\nBroadcast=false\nMulticast=false\n", f);
    fclose(f);
    chmod(ini, 0600);
}

static void CheckLogin(void)
{
    char path[256];
    /* A third argument of 1 gives 0 for a correct password and logs nobody in, as the rights check
       below confirms; with 0 the same password gives 1 and a real login. */
    CHECK(Tessel_Client_UserLogin("admin", "first-secret", 1) == 0);
    CHECK(Tessel_Client_UserLogin("admin", "first-secret", 2) == -25);
    CHECK(Tessel_Client_UserLogin("admin", "wrong", 0) == -7);
    CHECK(Tessel_Client_UserLogin("nobody", "x", 0) == -8);
    CHECK(!Tessel_Client_GetUserRightByType(3)); /* nobody logged in yet */
    CHECK(Tessel_Client_UserLogin("admin", "first-secret", 0) == 1);
    CHECK(Exists("User/admin"));

    /* A second login of the same user initialises nothing again: the capture
     * path set meanwhile survives it. */
    strcpy(path, "/tmp/halvex-captures");
    /* The last argument picks the direction: 1 stores the path, 0 reads it back into the same
       buffer. */
    CHECK(Tessel_Client_SetCapturePath(path, 1) == 1);
    CHECK(Tessel_Client_UserLogin("admin", "first-secret", 0) == 1);
    /* Overwrites the old text, so the comparison can only succeed if the library really wrote the
       path back. */
    memset(path, 'x', sizeof path);
    CHECK(Tessel_Client_SetCapturePath(path, 0) == 1);
    CHECK(strcmp(path, "/tmp/halvex-captures") == 0);

    CHECK(Tessel_Client_GetUserRightByType(3));
    /* Types 32 and -1 lie outside the range of rights and are refused even to the administrator. */
    CHECK(!Tessel_Client_GetUserRightByType(32));
    CHECK(!Tessel_Client_GetUserRightByType(-1));
}

/* A user name becomes a folder under User, so "../x" would land beside that folder. Login and
   adding both answer -1 and must leave nothing on disk. */
static void CheckUnsafeNames(void)
{
    CHECK(Tessel_Client_UserLogin("../x", "pw", 0) == -1);
    CHECK(Tessel_Client_AddUser("../x", "pw", 1) == -1);
    CHECK(!Exists("x"));
    CHECK(!Exists("User/../x"));
    CHECK(!Tessel_Client_CheckUserExist("../x"));
}

static void CheckDevicesById(void)
{
    Tessel_DeviceInfo device;
    int before;
    /* An id is a serial and a MAC joined by an underscore; without one it is refused. */
    CHECK(Tessel_Client_AddDeviceByID("nounderscore", "admin", "pw", 0, "Cam", 0) == -1);
    const int first = Tessel_Client_AddDeviceByID("SER1_000000000000", NULL, "pw", 0, "Front", 0);
    const int second = Tessel_Client_AddDeviceByID("SER2_001122334455", NULL, "pw", 0, NULL, 0);
    CHECK(first >= 1);
    CHECK(second > first);
    /* The id is already in the list, so adding it again fails. */
    CHECK(Tessel_Client_AddDeviceByID("SER1_000000000000", NULL, NULL, 0, NULL, 0) == -1);

    CHECK(Tessel_Client_GetDeviceInfo(second, &device) == 1);
    /* A null name falls back to the serial in front of the underscore, and a null user to "admin". */
    CHECK(strcmp(device.DevName, "SER2") == 0);
    CHECK(strcmp(device.UserName, "admin") == 0);
    CHECK(device.Reachability == -1);
    CHECK(device.Port == kDefaultLanDevicePort);

    /* The edit is reported inside the call. */
    before = atomic_load(&g_deviceEdited);
    CHECK(Tessel_Client_EditDeviceByID("SER1_000000000000", "viewer", "pw2", "Gate", 0) == 1);
    CHECK(atomic_load(&g_deviceEdited) == before + 1);
    CHECK(atomic_load(&g_lastEditedId) == first);
    /* The part after the underscore differs from the one given at adding, yet the device is found:
       here the serial decides. */
    CHECK(Tessel_Client_GetDeviceByID("SER1_AABBCCDDEEFF", &device) == 1);
    CHECK(strcmp(device.DevName, "Gate") == 0 && strcmp(device.UserName, "viewer") == 0);

    /* A name another device has is refused and changes nothing. */
    before = atomic_load(&g_deviceEdited);
    CHECK(Tessel_Client_EditDeviceByID("SER2_001122334455", "u", "p", "Gate", 0) == -12);
    CHECK(atomic_load(&g_deviceEdited) == before);
    /* An unknown id gives 0, distinct from the -12 of a name already taken. */
    CHECK(Tessel_Client_EditDeviceByID("NOPE_001122334455", "u", "p", "X", 0) == 0);
}

/* Needs an empty device list, since it fills it to kMaxDevices; main therefore logs in the second
   operator first. */
static void CheckDevicesByAddress(void)
{
    Tessel_DeviceInfo devices[kMaxDevices];
    char address[32];
    int count = -1;
    int i;
    int added = 0;
    for (i = 0; i < kMaxDevices; ++i) {
        snprintf(address, sizeof address, "127.0.0.%d", i + 2);
        /* The comparison yields 1 for a valid id, so the sum counts successes, not ids. */
        added += Tessel_Client_AddDeviceByIP(0, 34567, NULL, "pw", 0, address, 7) >= 1;
    }
    CHECK(added == kMaxDevices);
    /* A full list answers -100 whether the device comes by address or by id. */
    CHECK(Tessel_Client_AddDeviceByIP(0, 34567, NULL, "pw", 0, "127.0.0.99", 7) == -100);
    CHECK(Tessel_Client_AddDeviceByID("SER9_001122334455", NULL, NULL, 0, NULL, 0) == -100);
    CHECK(Tessel_Client_GetDeviceList(1, NULL, &count) == kMaxDevices);
    CHECK(count == kMaxDevices);
    CHECK(Tessel_Client_GetDeviceList(0, NULL, &count) == 0 && count == 0);
    CHECK(Tessel_Client_GetDeviceList(1, devices, &count) == kMaxDevices);
    CHECK(strcmp(devices[0].Adress, "127.0.0.2") == 0 && devices[0].OrgID == 7);
    CHECK(devices[0].Reachability == 0 && strcmp(devices[0].UserName, "admin") == 0);
    /* Windows follow the list order: window 0 belongs to the first device, and the index just past
       the last has none. */
    CHECK(Tessel_Client_GetDeviceIDByWnd(0) == devices[0].ID);
    CHECK(Tessel_Client_GetDeviceIDByWnd(kMaxDevices) == -1);
}

static void CheckSettingsAndIndex(void)
{
    RecordPlanSection plan;
    /* Its address marks the pointer as untouched: with no records for the day the call must return
       0 and leave the caller's pointer alone. */
    Tessel_RecordInfo sentinel;
    Tessel_RecordInfo* records = &sentinel;
    char path[256] = "";
    CHECK(Tessel_Client_SetCapturePath(path, 1) == 0); /* empty */
    CHECK(Tessel_Client_SetCapturePath(NULL, 0) == 0);
    CHECK(Tessel_Client_GetRecordPlan(5, &plan) == -1);
    CHECK(Tessel_Client_QureyRecordByDate(20240101, &records) == 0);
    CHECK(records == &sentinel);
    CHECK(Tessel_Client_CountRecordByDate(20240101) == 0);
    CHECK(Tessel_Client_GetWndPlayState(64) == 0);
    CHECK(Tessel_Client_GetWndPlayState(-1) == 0);
    /* A negative time is accepted but stored as 0. */
    CHECK(Tessel_Client_SetRoundRobinTime(-5) == 1 && Tessel_Client_GetRoundRobinTime() == 0);
    CHECK(Tessel_Client_SetRoundRobinTime(30) == 1 && Tessel_Client_GetRoundRobinTime() == 30);
    CHECK(Tessel_Client_AddDeviceToUser(1, 1) == -25);
}

int main(void)
{
    MakeHome();
    CHECK(Tessel_Client_Init(0, OnEvent, g_home) == 0);
    CheckLogin();
    CheckUnsafeNames();
    CheckDevicesById();

    /* A second operator has a device list of its own. */
    CHECK(Tessel_Client_AddUser("operator2", "pw2", 7) >= 1);
    /* The name is taken, so the second attempt fails with a code of its own. */
    CHECK(Tessel_Client_AddUser("operator2", "pw2", 7) == -38);
    CHECK(Tessel_Client_UserLogin("operator2", "pw2", 0) == 1);
    /* Rights 7 is binary 111, bits 0 to 2, which fits type 2 being granted and type 3 refused. */
    CHECK(!Tessel_Client_GetUserRightByType(3));
    CHECK(Tessel_Client_GetUserRightByType(2));
    CheckDevicesByAddress();
    CheckSettingsAndIndex();

    /* The library is ended before the files are read, so the checks below see what remains on disk
       afterwards. */
    CHECK(Tessel_Client_UnInit() == 0);
    CHECK(Exists("User/operator2/Config.ini"));
    CHECK(FileContains("User/operator2/Config.ini", "RoundRobin"));
    CHECK(Exists("User/operator2/devices.xml"));
    /* The address ending in 37 is the loop's i = 35, showing that devices late in the list are
       saved too. */
    CHECK(FileContains("User/operator2/devices.xml", "127.0.0.37"));
    /* The first operator's list, with its renamed device, has to survive the switch to the second. */
    CHECK(FileContains("User/admin/devices.xml", "Gate"));

    /* The home folder is removed only after a clean run; after a failure it stays for inspection.
       A failed removal is printed but does not change the result. */
    if (g_failures == 0) {
        char command[600];
        snprintf(command, sizeof command, "rm -rf '%s'", g_home);
        if (system(command) != 0)
            fprintf(stderr, "could not remove %s\n", g_home);
    }
    printf("%s: %d failed check(s)\n", g_failures ? "FAILED" : "PASSED", g_failures);
    return g_failures ? 1 : 0;
}
