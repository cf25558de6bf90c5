/*
 * Tests the hidraw device layer in two parts. The first is the helpers that pick a sub board from
 * a list of HID interfaces, parse HID_ID text and scan report descriptors for report IDs. The
 * second is CHidDevice over CScriptedPort, a scripted IHidrawPort whose writes can be split,
 * failed or held until released, and whose reads replay a queue of steps. DeviceFixture gives most
 * device tests a board that has been found and opened. The last test runs the real system port on
 * a pipe and an eventfd.
 */
#include "link/HidDevice.h"
#include "link/HidEnumeration.h"
#include "link/SubBoardId.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A scripted stand-in for the system calls.
class CScriptedPort final : public IHidrawPort {
public:
    // One scripted Read result, taken from the front of readScript in order.
    struct ReadStep {
        int code; // > 0: deliver `bytes`; otherwise returned as is
        std::vector<uint8_t> bytes;
    };

    // Fills out with the scripted entries even when it reports failure. A caller that sees false
    // must therefore drop the list itself.
    bool Enumerate(std::vector<HidInterfaceEntry>& out) override {
        out = entries;
        return enumerateOk;
    }
    int Open(const std::string& path) override {
        std::lock_guard<std::mutex> lock(m);
        openedPath = path;
        return openResult;
    }
    // Records the descriptor even when the scripted result is a failure.
    bool Close(int fd) override {
        std::lock_guard<std::mutex> lock(m);
        closed.push_back(fd);
        return closeOk;
    }
    std::vector<uint8_t> ReportDescriptor(int) override { return descriptor; }

    // Logs the requested size of every call. While blockWrites is set, the call parks until
    // Release; the wait frees the mutex for the other methods. The result is the next scripted
    // value, or the whole size once the script is empty. A positive result is clipped to size, and
    // only that many bytes reach wire. So with the script {32, 33}, a 65-byte write is taken in
    // two calls, the second one for the remaining 33 bytes.
    long Write(int, const uint8_t* data, size_t size) override {
        std::unique_lock<std::mutex> lock(m);
        callSizes.push_back(size);
        if (blockWrites) {
            ++blockedWrites;
            cv.notify_all();
            cv.wait(lock, [&] { return !blockWrites; });
        }
        long result = static_cast<long>(size);
        if (!writeScript.empty()) {
            result = writeScript.front();
            writeScript.pop_front();
        }
        if (result > 0) {
            result = std::min(result, static_cast<long>(size));
            wire.insert(wire.end(), data, data + result);
        }
        return result;
    }

    // An empty script means a 1 ms timeout. The lock is released before sleeping so that parked
    // writers and Release are not held up.
    int Read(int, uint8_t* buffer, size_t size, int, int) override {
        std::unique_lock<std::mutex> lock(m);
        if (readScript.empty()) {
            lock.unlock();
            std::this_thread::sleep_for(1ms);
            return ISubBoardTransport::kReadTimeout;
        }
        ReadStep step = readScript.front();
        readScript.pop_front();
        if (step.code <= 0) {
            return step.code;
        }
        std::copy_n(step.bytes.begin(), std::min(size, step.bytes.size()), buffer);
        // Returns the step's full length even when only size bytes fit, which is how an over-long
        // report reaches CHidDevice.
        return static_cast<int>(step.bytes.size());
    }

    // Clears the flag for good, so parked writes and every later write all go through.
    void Release() {
        std::lock_guard<std::mutex> lock(m);
        blockWrites = false;
        cv.notify_all();
    }
    // Bounded at five seconds; true once at least count writes are parked.
    bool WaitBlocked(int count) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 5s, [&] { return blockedWrites >= count; });
    }
    std::vector<uint8_t> Wire() {
        std::lock_guard<std::mutex> lock(m);
        return wire;
    }

    std::mutex m;
    std::condition_variable cv;
    std::vector<HidInterfaceEntry> entries;
    bool enumerateOk = true;
    int openResult = 7;
    bool closeOk = true;
    std::string openedPath;
    std::vector<int> closed;
    std::vector<uint8_t> descriptor;
    std::deque<long> writeScript; // per Write call: bytes taken, or -errno; afterwards everything
    bool blockWrites = false;
    int blockedWrites = 0;
    std::vector<size_t> callSizes;
    std::vector<uint8_t> wire;
    std::deque<ReadStep> readScript;
};

// A device over a scripted port, found and opened.
struct DeviceFixture {
    // Kept as a raw pointer for scripting. The device owns it through the unique_ptr on the next
    // line, and the declaration order creates the port first.
    CScriptedPort* port = new CScriptedPort;
    CHidDevice device{std::unique_ptr<IHidrawPort>(port)};

    // The default descriptor opens and closes a vendor-page collection with no 0x85 report ID
    // item, so input reports arrive without an ID byte.
    DeviceFixture(std::vector<uint8_t> descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0}) {
        port->entries = {{kSubBoardVendorId, kSubBoardProductId, "/dev/hidraw3"}};
        port->descriptor = std::move(descriptor);
        EXPECT_EQ(device.FindDevice(), 1);
        EXPECT_TRUE(device.OpenDevice());
    }
};

// Byte 0, the report ID, stays 0. Byte i holds seed + i, wrapping at 256, so reports with
// different seeds differ in every payload byte. For seed 9, byte 1 is 10.
HidReport Numbered(uint8_t seed) {
    HidReport r{};
    for (size_t i = 1; i < r.size(); ++i) {
        r[i] = static_cast<uint8_t>(seed + i);
    }
    return r;
}

TEST(HidEnumeration, Identity) {
    // Identities use lower-case hex padded to four digits for each id.
    EXPECT_EQ(MakeHidIdentity(0x1209, 0x0001), "vid_1209&pid_0001");
    EXPECT_EQ(MakeHidIdentity(0xABCD, 0x00EF), "vid_abcd&pid_00ef");
    EXPECT_EQ(MakeHidIdentity(0, 0), "vid_0000&pid_0000");
    EXPECT_EQ(MakeHidIdentity(kSubBoardVendorId, kSubBoardProductId), kSubBoardIdentity);
}

TEST(HidEnumeration, LastMatchWinsCaseSensitive) {
    const std::vector<HidInterfaceEntry> entries = {
        {0x046D, 0xC52B, "/dev/hidraw0"}, {0x1209, 0xABCD, "/dev/hidraw1"}, {0x1209, 0x0001, "/dev/hidraw2"},
        {0x1209, 0xABCD, "/dev/hidraw3"}, {0x1209, 0xABCE, "/dev/hidraw4"},
    };
    // The wanted text is matched as a case-sensitive substring of each entry's identity, and the
    // match listed last wins. "vid_1209" matches four entries, so hidraw4 is chosen.
    const struct {
        const char* wanted;
        std::optional<std::string> path;
    } cases[] = {
        {"vid_1209&pid_abcd", "/dev/hidraw3"}, // two matches: the one listed last
        {"vid_1209&pid_0001", "/dev/hidraw2"},
        {"vid_1209&pid_ABCD", std::nullopt}, // upper case is not recognised
        {"VID_1209&PID_0001", std::nullopt},
        {"vid_1209&pid_abcf", std::nullopt},
        {"vid_1209", "/dev/hidraw4"}, // a substring of the identity
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectSubBoardPath(entries, c.wanted), c.path) << c.wanted;
    }
    EXPECT_EQ(SelectSubBoardPath({}, kSubBoardIdentity), std::nullopt);
}

TEST(HidEnumeration, ChoiceByPathOrSerialAmongTheMatches) {
    const std::vector<HidInterfaceEntry> entries = {
        {0x1209, 0x0001, "/dev/hidraw1", "SB-100"}, {0x046D, 0xC52B, "/dev/hidraw2", "SB-200"},
        {0x1209, 0x0001, "/dev/hidraw3", ""},       {0x1209, 0x0001, "/dev/hidraw4", "SB-300"},
        {0x1209, 0x0001, "/dev/hidraw5", "SB-100"},
    };
    // The choice must equal the path or the serial number of an entry whose identity matches;
    // entries of other devices are never chosen.
    const struct {
        const char* choice;
        std::optional<std::string> path;
    } cases[] = {
        {"", "/dev/hidraw5"},             // no choice: the last match
        {"/dev/hidraw3", "/dev/hidraw3"}, // by path, also without a serial number
        {"SB-300", "/dev/hidraw4"},       // by serial number
        {"SB-100", "/dev/hidraw5"},       // a serial number twice: the last of them
        {"SB-200", std::nullopt},         // another device's serial number
        {"/dev/hidraw2", std::nullopt},   // another device's path
        {"sb-300", std::nullopt},         // exact text only
        {"/dev/hidraw9", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectSubBoardPath(entries, kSubBoardIdentity, c.choice), c.path) << c.choice;
    }
    const std::vector<HidInterfaceEntry> boards = MatchingSubBoards(entries, kSubBoardIdentity);
    // Four of the five entries match, kept in list order.
    ASSERT_EQ(boards.size(), 4u);
    EXPECT_EQ(boards[0].Path, "/dev/hidraw1");
    EXPECT_EQ(boards[3].Serial, "SB-100");
}

TEST(HidDevice, OpensTheChosenBoardAndListsOnlySubBoards) {
    auto* port = new CScriptedPort;
    port->entries = {{kSubBoardVendorId, kSubBoardProductId, "/dev/hidraw1", "A1"},
                     {0x046D, 0xC52B, "/dev/hidraw2", ""},
                     {kSubBoardVendorId, kSubBoardProductId, "/dev/hidraw3", "B2"}};
    CHidDevice device{std::unique_ptr<IHidrawPort>(port)};
    std::vector<HidInterfaceEntry> boards;
    ASSERT_TRUE(device.ListSubBoards(boards));
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[1].Serial, "B2");

    // Choosing by serial number picks hidraw1 even though hidraw3 is the last match. A choice that
    // matches nothing makes FindDevice return 0 and clears the path.
    device.SetDeviceChoice("A1");
    ASSERT_EQ(device.FindDevice(), 1);
    ASSERT_TRUE(device.OpenDevice());
    EXPECT_EQ(port->openedPath, "/dev/hidraw1");
    device.CloseDevice();
    device.SetDeviceChoice("C3");
    EXPECT_EQ(device.FindDevice(), 0);
    EXPECT_TRUE(device.DevicePath().isEmpty());

    port->enumerateOk = false;
    EXPECT_FALSE(device.ListSubBoards(boards));
    // A failed listing leaves boards empty, not holding the two earlier boards or the port's
    // scripted entries.
    EXPECT_TRUE(boards.empty());
}

TEST(HidEnumeration, HidIdProperty) {
    // The three colon-separated fields are hex of any length up to eight digits. The vendor and
    // product fields must fit in 16 bits, and an empty, missing or non-hex field fails. vid and
    // pid are compared only on success.
    const struct {
        const char* text;
        bool ok;
        uint16_t vid, pid;
    } cases[] = {
        {"0003:00001209:00000001", true, 0x1209, 0x0001},
        {"0005:0000046D:0000B01A", true, 0x046D, 0xB01A},
        {"0003:1209:abcd", true, 0x1209, 0xABCD},
        {"0003:00011209:00000001", false, 0, 0}, // beyond 16 bits
        {"0003:00001209", false, 0, 0},
        {"0003::00000001", false, 0, 0},
        {"0003:0000120g:00000001", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint16_t vid = 0, pid = 0;
        EXPECT_EQ(ParseHidId(c.text, vid, pid), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(vid, c.vid) << c.text;
            EXPECT_EQ(pid, c.pid) << c.text;
        }
    }
}

TEST(HidEnumeration, ReportIdsInTheDescriptor) {
    // Items are walked by their encoded size, not scanned byte by byte. A short item's low two
    // prefix bits give 0, 1, 2 or 4 data bytes, so 0x27 is followed by four data bytes. The long
    // prefix 0xFE is followed by a size byte, a tag byte and that many data bytes. In {0xFE, 0x01,
    // 0x10, 0x00, 0x85, 0x02}, the one data byte 0x00 is skipped and 0x85 is read as a report ID
    // item.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool numbered;
    } cases[] = {
        {"vendor page, no IDs",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0},
         false},
        {"report ID 1",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x95, 0x40, 0x81, 0x02, 0xC0},
         true},
        {"0x85 only as item data", {0x75, 0x85, 0x95, 0x85, 0x26, 0x85, 0x85}, false},
        {"0x85 inside a long item", {0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        {"report ID after a long item", {0xFE, 0x01, 0x10, 0x00, 0x85, 0x02}, true},
        {"4-byte item hiding 0x85", {0x27, 0x85, 0x85, 0x85, 0x85, 0xC0}, false},
        {"empty", {}, false},
        {"truncated long item", {0xFE}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescriptorUsesReportIds(c.bytes.data(), c.bytes.size()), c.numbered) << c.what;
    }
}

TEST(HidDevice, FindOpenClose) {
    auto* port = new CScriptedPort;
    CHidDevice device{std::unique_ptr<IHidrawPort>(port)};
    // With nothing open, closing succeeds without calling the port, and opening before a search
    // never reaches Open.
    EXPECT_TRUE(device.CloseDevice()); // nothing open: true, nothing closed
    EXPECT_TRUE(port->closed.empty());
    EXPECT_FALSE(device.OpenDevice()); // no search yet
    EXPECT_TRUE(port->openedPath.empty());

    port->entries = {
        {0x1209, 0x0001, "/dev/hidraw1"}, {0x1209, 0x0002, "/dev/hidraw2"}, {0x1209, 0x0001, "/dev/hidraw5"}};
    // The last of the two matching entries is chosen, so the path is hidraw5.
    EXPECT_EQ(device.FindDevice(), 1);
    EXPECT_EQ(device.DevicePath(), QStringLiteral("/dev/hidraw5"));

    port->openResult = -1;
    EXPECT_FALSE(device.OpenDevice());
    EXPECT_FALSE(device.IsOpen());
    port->openResult = 9;
    EXPECT_TRUE(device.OpenDevice());
    EXPECT_EQ(port->openedPath, "/dev/hidraw5");
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.CloseDevice());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(port->closed, std::vector<int>{9});

    port->entries = {{0x1209, 0x0002, "/dev/hidraw2"}};
    EXPECT_EQ(device.FindDevice(), 0);
    EXPECT_TRUE(device.DevicePath().isEmpty());
    port->entries = {{0x1209, 0x0001, "/dev/hidraw1"}};
    port->enumerateOk = false;
    // A failed enumeration counts as not found, even though the port filled in a matching entry.
    EXPECT_EQ(device.FindDevice(), 0);
    EXPECT_TRUE(device.DevicePath().isEmpty());

    // A close that reports an error still gives the descriptor up.
    port->enumerateOk = true;
    EXPECT_EQ(device.FindDevice(), 1);
    ASSERT_TRUE(device.OpenDevice());
    port->closeOk = false;
    // The close is reported as failed, but the device no longer counts as open.
    EXPECT_FALSE(device.CloseDevice());
    EXPECT_FALSE(device.IsOpen());
}

TEST(HidDevice, WriteResults) {
    {
        auto* port = new CScriptedPort;
        CHidDevice closed{std::unique_ptr<IHidrawPort>(port)};
        // A closed device returns 0 without calling Write.
        EXPECT_EQ(closed.WriteReport(Numbered(1)), 0);
        EXPECT_TRUE(port->callSizes.empty());
    }
    // Results are 2 for a whole report and 1 for a failure. After a partial write the next call
    // asks for only the rest: 65 - 32 = 33, or 65 - 40 = 25. EINTR repeats the whole 65 bytes.
    // ENODEV, an error after a part, or a write taking 0 bytes all end at once without a retry.
    const struct {
        const char* what;
        std::deque<long> script;
        int result;
        std::vector<size_t> callSizes;
    } cases[] = {
        {"whole report", {}, 2, {65}},
        {"two parts", {32, 33}, 2, {65, 33}},
        {"interrupted, then whole", {-EINTR}, 2, {65, 65}},
        {"device gone", {-ENODEV}, 1, {65}},
        {"error after a part", {40, -EIO}, 1, {65, 25}},
        {"no progress", {0}, 1, {65}},
    };
    for (const auto& c : cases) {
        DeviceFixture f;
        f.port->writeScript = c.script;
        const HidReport report = Numbered(9);
        EXPECT_EQ(f.device.WriteReport(report), c.result) << c.what;
        EXPECT_EQ(f.port->callSizes, c.callSizes) << c.what;
        if (c.result == 2) {
            // The wire is checked only on success, where it must equal the report's 65 bytes in
            // order.
            EXPECT_EQ(f.port->Wire(), std::vector<uint8_t>(report.begin(), report.end())) << c.what;
        }
    }
}

TEST(HidDevice, WriteGivesUpAfterASecondWithoutLosingItsBuffer) {
    DeviceFixture f;
    f.port->blockWrites = true;
    const auto start = Clock::now();
    {
        auto first = std::make_unique<HidReport>(Numbered(1));
        // With the port parked, WriteReport returns 1 after its time limit. The port call is still
        // in progress.
        EXPECT_EQ(f.device.WriteReport(*first), 1);
    } // the caller's report is gone while the kernel still holds the write
    const auto waited = Clock::now() - start;
    // The lower bound allows clock slack around a one-second limit; the upper bound catches a
    // write that waits for the release.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
    // The first write is still parked in the port after WriteReport has returned.
    ASSERT_TRUE(f.port->WaitBlocked(1));
    EXPECT_EQ(f.device.WriteReport(Numbered(2)), 1); // waits behind the first, gives up, never written
    // The parked first write now completes with its own copy of the bytes, which the wire check
    // below shows intact.
    f.port->Release();
    EXPECT_EQ(f.device.WriteReport(Numbered(3)), 2);

    const HidReport one = Numbered(1), three = Numbered(3);
    std::vector<uint8_t> expected(one.begin(), one.end());
    expected.insert(expected.end(), three.begin(), three.end());
    // Only reports 1 and 3 reached the wire, so report 2 was never handed to the port.
    EXPECT_EQ(f.port->Wire(), expected);
}

TEST(HidDevice, CloseWhileAWriteIsStuck) {
    DeviceFixture f;
    f.port->blockWrites = true;
    // The release comes 200 ms later, inside the write's time limit, so this write succeeds.
    std::thread first([&] { EXPECT_EQ(f.device.WriteReport(Numbered(1)), 2); }); // finishes in time
    ASSERT_TRUE(f.port->WaitBlocked(1));
    std::thread second(
        [&] { EXPECT_NE(f.device.WriteReport(Numbered(2)), 2); }); // queued at the close, or later
    // Gives the second writer time to queue behind the first before the close starts.
    std::this_thread::sleep_for(50ms);
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        f.port->Release();
    });
    // The close returns only after the release lets the first write finish.
    EXPECT_TRUE(f.device.CloseDevice()); // waits for the write under way, fails the queued one
    first.join();
    second.join();
    releaser.join();
    EXPECT_FALSE(f.device.IsOpen());
    // After the close, writes return 0 without reaching the port.
    EXPECT_EQ(f.device.WriteReport(Numbered(3)), 0);
    const HidReport one = Numbered(1);
    EXPECT_EQ(f.port->Wire(), std::vector<uint8_t>(one.begin(), one.end()));
}

TEST(HidDevice, ReadsComeOutAs65ByteReports) {
    std::vector<uint8_t> payload(64);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(0xA0 + i);
    }
    {
        DeviceFixture f; // no report IDs: the ID byte is missing on the wire
        // Each step is one Read call: three deliveries, then the three negative codes, which must
        // come back unchanged.
        f.port->readScript = {{64, payload},
                              {10, std::vector<uint8_t>(10, 0x03)},
                              {100, std::vector<uint8_t>(100, 0x03)},
                              {ISubBoardTransport::kReadTimeout, {}},
                              {ISubBoardTransport::kReadFailed, {}},
                              {ISubBoardTransport::kReadGone, {}}};
        std::array<uint8_t, 65> buffer{};
        // Prefilled with 0x55 so that a 0 in byte 0 shows the device wrote the missing ID byte.
        buffer.fill(0x55);
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), 65);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffer.begin() + 1));
        // Without report IDs the device prepends a 0 byte: 64 bytes become 65, and 10 become 11.
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), 11);
        std::array<uint8_t, 66> guarded{};
        // A guard byte just past the 65 bytes offered, to show nothing is written beyond size.
        guarded[65] = 0x77;
        EXPECT_EQ(f.device.ReadReport(guarded.data(), 65, 1000), 101); // too long; only 65 bytes stored
        EXPECT_EQ(guarded[65], 0x77);
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), ISubBoardTransport::kReadTimeout);
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), ISubBoardTransport::kReadFailed);
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), ISubBoardTransport::kReadGone);
    }
    {
        DeviceFixture f({0xA1, 0x01, 0x85, 0x02, 0x95, 0x40, 0x81, 0x02, 0xC0}); // report ID 2
        std::vector<uint8_t> withId = payload;
        withId.insert(withId.begin(), 0x02);
        f.port->readScript = {{65, withId}};
        std::array<uint8_t, 65> buffer{};
        EXPECT_EQ(f.device.ReadReport(buffer.data(), buffer.size(), 1000), 65);
        // With report ID 2 in the descriptor, the 65 bytes are passed on as read.
        EXPECT_TRUE(std::equal(withId.begin(), withId.end(), buffer.begin()));
    }
    {
        auto* port = new CScriptedPort;
        CHidDevice closed{std::unique_ptr<IHidrawPort>(port)};
        std::array<uint8_t, 65> buffer{};
        // A read on a device never opened reports kReadFailed.
        EXPECT_EQ(closed.ReadReport(buffer.data(), buffer.size(), 10), ISubBoardTransport::kReadFailed);
    }
}

TEST(HidDevice, TwoWritersAndAReaderAtOnce) {
    DeviceFixture f;
    constexpr int kPerThread = 200;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread reader([&] {
        std::array<uint8_t, 65> buffer{};
        while (!stop.load()) {
            f.device.ReadReport(buffer.data(), buffer.size(), 5);
        }
    });
    auto writeMany = [&](uint8_t id) {
        for (int i = 0; i < kPerThread; ++i) {
            HidReport r{};
            r[1] = id;
            // Byte 1 names the writer and the last byte its index, so each of the 400 reports is
            // unique.
            r.back() = static_cast<uint8_t>(i);
            if (f.device.WriteReport(r) != 2) {
                failures.fetch_add(1);
            }
        }
    };
    std::thread a(writeMany, uint8_t{0xA}), b(writeMany, uint8_t{0xB});
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);

    // Every report reached the wire whole and once.
    const auto wire = f.port->Wire();
    // 2 * 200 reports of 65 bytes each. The reader's polling must not cost any report or add
    // bytes.
    ASSERT_EQ(wire.size(), 2u * kPerThread * 65);
    std::set<std::pair<uint8_t, uint8_t>> seen;
    for (size_t at = 0; at < wire.size(); at += 65) {
        // Reading each 65-byte slice as one report and finding all 400 pairs shows that no report
        // was cut up by another, lost or sent twice.
        seen.insert({wire[at + 1], wire[at + 64]});
    }
    EXPECT_EQ(seen.size(), 2u * kPerThread);
}

TEST(HidrawPort, SystemReadAndWriteOnAPipe) {
    // The system port's poll/read rules, on a pipe standing in for a hidraw node.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto port = MakeSystemHidrawPort();
    const std::vector<uint8_t> report(64, 0x42);
    EXPECT_EQ(port->Write(fds[1], report.data(), report.size()), 64);
    std::array<uint8_t, 64> buffer{};
    // The last argument is the wake-up descriptor; -1 means none.
    EXPECT_EQ(port->Read(fds[0], buffer.data(), buffer.size(), 1000, -1), 64);
    EXPECT_EQ(buffer[63], 0x42);
    EXPECT_EQ(port->Read(fds[0], buffer.data(), buffer.size(), 20, -1), ISubBoardTransport::kReadTimeout);

    // A wake-up ends a long wait at once, and is consumed: the next read waits again.
    const int wake = ::eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(wake, 0);
    const uint64_t one = 1;
    ASSERT_EQ(::write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    const auto before = std::chrono::steady_clock::now();
    // The eventfd was already signalled, so a ten-second wait returns a timeout well within five
    // seconds.
    EXPECT_EQ(port->Read(fds[0], buffer.data(), buffer.size(), 10000, wake), ISubBoardTransport::kReadTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // The signal was consumed, so this read waits out its full 20 ms.
    EXPECT_EQ(port->Read(fds[0], buffer.data(), buffer.size(), 20, wake), ISubBoardTransport::kReadTimeout);
    ::close(wake);
    EXPECT_TRUE(port->Close(fds[1]));
    // With the write end closed, the pipe is at end of file, which Read reports as kReadGone.
    EXPECT_EQ(port->Read(fds[0], buffer.data(), buffer.size(), 1000, -1), ISubBoardTransport::kReadGone);
    EXPECT_TRUE(port->Close(fds[0]));
    // Writing to a closed descriptor gives a negative result.
    EXPECT_LT(port->Write(fds[0], report.data(), report.size()), 0);
    EXPECT_EQ(port->Open("/nonexistent/hidraw"), -1);

    // Listing the system's HID interfaces works without any attached; the sub board is found or not.
    std::vector<HidInterfaceEntry> entries;
    EXPECT_TRUE(port->Enumerate(entries));
    CHidDevice device;
    // A default-constructed device has a path exactly when FindDevice reports one board.
    EXPECT_EQ(device.FindDevice() == 1, !device.DevicePath().isEmpty());
}

} // namespace
