#pragma once
// Services the host hands to the driver. The driver owns them (except the
// per-call text sink) and destroys each through its virtual destructor.

class GuiLoaderInterface;
class X2GUIEventInterface;

// Receives the text result of one host call.
class TextOutInterface {
public:
    virtual ~TextOutInterface() = default;
    virtual void setText(const char* text) = 0;
};

// The serial line to the mount.
class SerialIoInterface {
public:
    virtual ~SerialIoInterface() = default;
    // 0 when the port is open; else the service's error code.
    virtual int open(const char* portName, int& baudRate, int& parity, const char* options) = 0;
    virtual int close() = 0;
    // Pushes the bytes just written out to the line.
    virtual int postWrite() = 0;
    // Drops every byte received but not yet read.
    virtual int preWrite() = 0;
    // Returns once countWanted bytes arrived or timeoutMs passed; countReceived says how many.
    virtual int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) = 0;
    virtual int write(const char* buffer, int& count, int& countWritten) = 0;
};

// The requests of SkyFacadeInterface::dialogService.
namespace dialog_request {
inline constexpr int ObtainLoader = 101;
inline constexpr int ReleaseLoader = 102;
}  // namespace dialog_request

// Site, clock and the dialog services of the host.
class SkyFacadeInterface {
public:
    virtual ~SkyFacadeInterface() = default;
    virtual double latitude() = 0;    // degrees, north positive
    virtual double longitude() = 0;   // degrees, west positive
    virtual double timeZone() = 0;    // hours from UTC
    virtual double julianDate() = 0;  // days
    // daylightSaving is 1 while daylight saving is in effect.
    virtual int localDateTime(int& year, int& month, int& day, int& hour, int& minute,
                              double& second, int& daylightSaving) = 0;
    // dialog_request::ObtainLoader hands out a new loader whose dialogs report to
    // eventSink; dialog_request::ReleaseLoader releases loader.
    virtual int dialogService(int& request, X2GUIEventInterface* eventSink,
                              GuiLoaderInterface*& loader) = 0;
};

class SleepServiceInterface {
public:
    virtual ~SleepServiceInterface() = default;
    virtual int sleepMs(int milliseconds) = 0;
};

// Persisted settings, grouped in sections.
class SettingsStoreInterface {
public:
    virtual ~SettingsStoreInterface() = default;
    virtual int readInt(const char* section, const char* key, int& defaultValue) = 0;
    virtual int writeInt(const char* section, const char* key, int& value) = 0;
    // Fills buffer (bufferSize bytes, terminated) with the stored text or defaultText.
    virtual int readText(const char* section, const char* key, const char* defaultText,
                         char* buffer, int bufferSize) = 0;
    virtual int writeText(const char* section, const char* key, const char* text) = 0;
};

class LoggerInterface {
public:
    virtual ~LoggerInterface() = default;
    virtual int logLine(const char* text) = 0;
};

// The host's I/O mutex; lock returns once the calling thread holds it.
class IoMutexInterface {
public:
    virtual ~IoMutexInterface() = default;
    virtual int lock() = 0;
    virtual int unlock() = 0;
};

class TickServiceInterface {
public:
    virtual ~TickServiceInterface() = default;
    virtual int tickCountMs() = 0;
};
