#pragma once

// What the long loops of the kill tests share: how many rounds they run, and a line now and then
// that says how far they are, so that a test that runs for minutes is seen to move.

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <utility>

// The rounds a loop runs: its own count, or ZARN_KILL_ROUNDS where the build gives one (the
// sanitized build, which looks for memory faults: each round takes four times as long there, and
// every path is run in far fewer rounds than the many moments a kill can land on).
inline int killRounds(int plain)
{
    bool given = false;
    const int rounds = qEnvironmentVariableIntValue("ZARN_KILL_ROUNDS", &given);
    return given && rounds > 0 ? rounds : plain;
}

// Says "WHAT: round N of M" at the first round and then whenever 20 seconds have passed since the
// last line. Only what is printed depends on the clock, never a verdict.
class RoundProgress
{
public:
    RoundProgress(QString what, int rounds)
        : what(std::move(what))
        , rounds(rounds)
    {
    }

    void at(int round)
    {
        if (said.isValid() && !said.hasExpired(20000))
            return;
        said.start();
        qInfo("%s: round %d of %d", qPrintable(what), round + 1, rounds);
    }

private:
    QString what;
    int rounds;
    QElapsedTimer said;
};
