/*
 * Starts the simulator from the command line: it checks the options, loads behaviour rules, opens
 * the log, binds every listener, writes the certificate if asked, starts the servers, prints
 * "ready" and then waits for SIGTERM or SIGINT before stopping. Input that is refused exits with
 * 2, a bind that fails exits with 1, and a stop on a signal exits with 0. The order of steps is
 * fixed: signals are masked before any thread exists, and the certificate file is written before
 * "ready" is printed.
 */
#include "Behaviours.h"
#include "Options.h"
#include "RequestLog.h"
#include "Simulator.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// Returned for input that is rejected: bad options, content folder, rule file or log, or a
// certificate file that cannot be written.
constexpr int kRefused = 2;
constexpr int kCannotListen = 1;

// Reads the whole file into memory, then applies each parsed rule to the table in file order. A
// parse error is thrown again with the option name and the path in front, so the message main
// prints names the file.
void loadBehaviours(const std::string& path, BehaviourTable& behaviours) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    // A file that could not be opened leaves this stream failed, which is caught here before any
    // parsing.
    if (!stream) {
        throw std::invalid_argument("--behaviours " + path + ": cannot read");
    }
    try {
        for (const Rule& rule : parseRules(text.str())) {
            behaviours.apply(rule);
        }
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("--behaviours " + path + ": " + error.what());
    }
}

// Truncates and writes the file. It returns false when there was nothing to write, as with an
// empty PEM before bind(), and also when the stream is bad after close, so an error while flushing
// is caught too.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
    stream.close();
    return !bytes.empty() && stream.good();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    BehaviourTable behaviours;
    RequestLog log;
    try {
        // Any invalid_argument thrown by these steps ends up in the one handler below and exits
        // with kRefused.
        options = parseOptions(argc, argv);
        if (!std::filesystem::is_directory(options.contentDir)) {
            throw std::invalid_argument("--content " + options.contentDir.string() + ": not a folder");
        }
        if (!options.behavioursFile.empty()) {
            loadBehaviours(options.behavioursFile, behaviours);
        }
        // The log is opened only when a file was named; otherwise requests are not written to one.
        if (!options.logFile.empty() && !log.open(options.logFile)) {
            throw std::invalid_argument("--log " + options.logFile + ": cannot open for appending");
        }
    } catch (const std::invalid_argument& error) {
        std::cerr << "publisher-sim: " << error.what() << std::endl;
        return kRefused;
    }

    // Blocked before any server thread starts, so every thread inherits the mask and only
    // the sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a client that has hung up makes the write fail instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    Simulator simulator(options.contentDir, behaviours, log);
    std::optional<std::string> failure = simulator.bind(options.listen);
    // The second client port uses the host of the first listen address; a port of 0 means there is
    // no second port.
    if (!failure && options.httpsPort != 0) {
        failure = simulator.bindSecondClientPort({options.listen[0].host, options.httpsPort});
    }
    if (failure) {
        std::cerr << "publisher-sim: " << *failure << std::endl;
        return kCannotListen;
    }
    // Written before "ready", so whoever waits for that line finds the file complete.
    if (!options.certificateOut.empty() && !writeFile(options.certificateOut, simulator.authorityPem())) {
        std::cerr << "publisher-sim: --certificate-out " << options.certificateOut << ": cannot write"
                  << std::endl;
        return kRefused;
    }
    simulator.start();
    std::cout << "ready" << std::endl;

    int received = 0;
    // Blocks until one of the two masked signals arrives; which one arrived is not used.
    sigwait(&stopSignals, &received);
    // stop() returns only after every server has finished its requests, so the exit below comes
    // after the work in flight.
    simulator.stop();
    return 0;
}
