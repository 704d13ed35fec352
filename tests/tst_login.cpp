#include "app/access_levels.h"
#include "app/app_paths.h"
#include "app/master_passwords.h"
#include "app/password_file.h"
#include "app/password_hash.h"
#include "app/texts.h"
#include "file_faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace trv::app;
using trv::Language;
using trv::languageOf;

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A stored line from a short description: "" none, "h:pw" hashed, "l:pw" legacy scrambled.
QByteArray storedLine(const QString &spec) {
    if (spec.isEmpty())
        return QByteArray("");
    if (spec.startsWith(QLatin1String("h:")))
        return hashPassword(spec.mid(2)).value_or(QByteArray());
    return legacyScramble(spec.mid(2));
}

// A real hash of password at this cost (memory in bytes), for costs the tool never writes.
QByteArray hashAtCost(const QString &password, unsigned long long passes, size_t memoryBytes) {
    setHashLimits({passes, memoryBytes});
    const QByteArray hash = hashPassword(password).value_or(QByteArray());
    setHashLimits(minimumHashLimits());
    return hash;
}

// Puts a FIFO, a device or a huge file where a file of the tool is expected.
void makeSpecial(const QString &kind, const QString &path) {
    if (kind == "fifo")
        QVERIFY(trv::test::makeFifo(path));
    else if (kind == "/dev/zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(trv::test::makeSparseFile(path, 8LL << 30));
}

const QString Master5 = QStringLiteral("ABCDE");
const QString Master6 = QStringLiteral("ABCDEF");

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    MasterSecrets m_masters;

private slots:
    void initTestCase() {
        setHashLimits(minimumHashLimits());
        m_masters = {*hashPassword(Master5), *hashPassword(Master6)};
    }

    void loginOrder_data() {
        QTest::addColumn<QString>("operatorLine");
        QTest::addColumn<QString>("technicianLine");
        QTest::addColumn<QString>("engineerLine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("level");

        QTest::newRow("empty file, empty password") << ""
                                                    << ""
                                                    << ""
                                                    << "" << 3;
        QTest::newRow("empty file, some password") << ""
                                                   << ""
                                                   << ""
                                                   << "x" << 0;
        QTest::newRow("only Engineer set, empty password") << ""
                                                           << ""
                                                           << "h:eng"
                                                           << "" << 2;
        QTest::newRow("only Engineer set, its password") << ""
                                                         << ""
                                                         << "h:eng"
                                                         << "eng" << 3;
        QTest::newRow("Engineer+Technician set, empty password") << ""
                                                                 << "h:tech"
                                                                 << "h:eng"
                                                                 << "" << 1;
        QTest::newRow("all set, empty password") << "h:op"
                                                 << "h:tech"
                                                 << "h:eng"
                                                 << "" << 0;
        QTest::newRow("all set, operator") << "h:op"
                                           << "h:tech"
                                           << "h:eng"
                                           << "op" << 1;
        QTest::newRow("all set, technician") << "h:op"
                                             << "h:tech"
                                             << "h:eng"
                                             << "tech" << 2;
        QTest::newRow("Engineer equals Technician") << "h:op"
                                                    << "h:same"
                                                    << "h:same"
                                                    << "same" << 3;
        QTest::newRow("Technician equals Operator") << "h:same"
                                                    << "h:same"
                                                    << "h:eng"
                                                    << "same" << 2;
        QTest::newRow("wrong case of a user password") << "h:op"
                                                       << "h:tech"
                                                       << "h:eng"
                                                       << "ENG" << 0;
        QTest::newRow("prefix of a user password") << "h:op"
                                                   << "h:tech"
                                                   << "h:eng"
                                                   << "en" << 0;
        QTest::newRow("five-letter master") << "h:op"
                                            << "h:tech"
                                            << "h:eng" << Master5 << 4;
        QTest::newRow("six-letter master") << "h:op"
                                           << "h:tech"
                                           << "h:eng" << Master6 << 5;
        QTest::newRow("five-letter master in lower case") << "h:op"
                                                          << "h:tech"
                                                          << "h:eng" << Master5.toLower() << 0;
        QTest::newRow("master with empty lines still a master") << ""
                                                                << ""
                                                                << "" << Master6 << 5;
        QTest::newRow("Operator password equal to a master") << "h:" + Master6 << "h:tech"
                                                             << "h:eng" << Master6 << 1;
        QTest::newRow("Technician password equal to a master")
            << "h:op"
            << "h:" + Master5 << "h:eng" << Master5 << 2;
        QTest::newRow("legacy Engineer line") << "h:op"
                                              << "h:tech"
                                              << "l:old3"
                                              << "old3" << 3;
        QTest::newRow("legacy line, wrong case") << ""
                                                 << ""
                                                 << "l:old3"
                                                 << "OLD3" << 0;
        QTest::newRow("legacy line is not the password itself")
            << "l:x"
            << "l:y"
            << "l:old3" << QString::fromLatin1(legacyScramble("old3")) << 0;
        QTest::newRow("16 characters") << ""
                                       << ""
                                       << "h:0123456789abcdef"
                                       << "0123456789abcdef" << 3;
        QTest::newRow("Chinese characters") << ""
                                            << ""
                                            << "h:工程师"
                                            << "工程师" << 3;
    }
    void loginOrder() {
        QFETCH(QString, operatorLine);
        QFETCH(QString, technicianLine);
        QFETCH(QString, engineerLine);
        QFETCH(QString, typed);
        QFETCH(int, level);
        const PasswordLines lines{storedLine(operatorLine), storedLine(technicianLine),
                                  storedLine(engineerLine)};
        QCOMPARE(checkLogin(typed, lines, m_masters), level);
    }

    void disabledMastersNeverMatch() {
        const PasswordLines lines{"x", "y", "z"};
        QCOMPARE(checkLogin(Master5, lines, MasterSecrets{}), 0);
        QCOMPARE(checkLogin(QString(), lines, MasterSecrets{}), 0);
        // A plain-text entry is not a hash and must not work as one.
        QCOMPARE(checkLogin(Master5, lines, MasterSecrets{Master5.toUtf8(), Master6.toUtf8()}), 0);
    }

    void shippedMastersAreTheDocumentedDefaults() {
        const MasterSecrets defaults = defaultMasterSecrets();
        const PasswordLines lines{"x", "y", "z"};
        QCOMPARE(checkLogin(QStringLiteral("TRVSU"), lines, defaults), 4);
        QCOMPARE(checkLogin(QStringLiteral("TRVMST"), lines, defaults), 5);
        QCOMPARE(checkLogin(QStringLiteral("trvsu"), lines, defaults), 0);
    }

    void legacyScrambleShiftsEveryCode() {
        QCOMPARE(legacyScramble(QStringLiteral("abc")), QByteArray("def"));
        QCOMPARE(legacyScramble(QString()), QByteArray(""));
        // Beyond one byte nothing can match a legacy line.
        QVERIFY(legacyScramble(QStringLiteral("工")).isNull());
    }

    void levelGating_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<QString>("hiddenPages");
        QTest::addColumn<bool>("changePasswordHidden");
        QTest::addColumn<QString>("nameEn");
        QTest::addColumn<QString>("nameZh");
        QTest::newRow("1 operator") << 1 << 2 << "014" << true << "operator"
                                    << "操作员";
        QTest::newRow("2 technician") << 2 << 0 << "4" << true << "Technician"
                                      << "技术员";
        QTest::newRow("3 engineer") << 3 << 0 << "4" << false << "Engineer"
                                    << "工程师";
        QTest::newRow("4 superuser") << 4 << 0 << "4" << false << "Superuser"
                                     << "超级用户";
        QTest::newRow("5 superuser") << 5 << 0 << "" << false << "Superuser"
                                     << "超级用户";
        QTest::newRow("0 failed login gets the narrowest view")
            << 0 << 2 << "014" << true << "operator"
            << "操作员";
        QTest::newRow("6 out of range") << 6 << 2 << "014" << true << "operator"
                                        << "操作员";
    }
    void levelGating() {
        QFETCH(int, level);
        const LevelView view = levelView(level);
        QTEST(view.currentPage, "currentPage");
        QString hidden;
        for (int page = 0; page < MainPageCount; ++page)
            if (view.hidden[page])
                hidden += QString::number(page);
        QTEST(hidden, "hiddenPages");
        QTEST(view.changePasswordHidden, "changePasswordHidden");
        QTEST(tx(view.levelNameKey, Language::English), "nameEn");
        QTEST(tx(view.levelNameKey, Language::Chinese), "nameZh");
    }

    void readLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("line1");
        QTest::addColumn<QByteArray>("line2");
        QTest::addColumn<QByteArray>("line3");
        QTest::newRow("empty file")
            << QByteArray("") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("CR LF lines and filler")
            << QByteArray("a\r\nb\r\nc\r\nFILLER\r\n") << QByteArray("a") << QByteArray("b")
            << QByteArray("c");
        QTest::newRow("LF lines") << QByteArray("a\nb\nc\n") << QByteArray("a") << QByteArray("b")
                                  << QByteArray("c");
        QTest::newRow("one line without end")
            << QByteArray("a") << QByteArray("a") << QByteArray() << QByteArray();
        QTest::newRow("empty middle line")
            << QByteArray("a\r\n\r\nc\r\n") << QByteArray("a") << QByteArray() << QByteArray("c");
        QTest::newRow("high bytes kept")
            << QByteArray("\xe9\xff\r\nb\r\nc\r\n") << QByteArray("\xe9\xff") << QByteArray("b")
            << QByteArray("c");
    }
    void readLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        QFETCH(QByteArray, file);
        writeAll(path, file);
        PasswordLines lines;
        FileIssue issue;
        QVERIFY(readPasswordLines(path, &lines, &issue));
        QTEST(lines[0], "line1");
        QTEST(lines[1], "line2");
        QTEST(lines[2], "line3");
    }

    void rewriteKeepsOtherLines_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("password");
        QTest::newRow("Operator") << 1 << "new1";
        QTest::newRow("Technician") << 2 << "new2";
        QTest::newRow("Engineer") << 3 << "0123456789abcdef";
        QTest::newRow("Technician to no password") << 2 << "";
    }
    void rewriteKeepsOtherLines() {
        QFETCH(int, line);
        QFETCH(QString, password);
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        // Legacy lines with bytes of every kind, and a hash line.
        const PasswordLines before{legacyScramble("op\x7b"), QByteArray("\x80\xfe tech"),
                                   *hashPassword(QStringLiteral("eng"))};
        writeAll(path, passwordFileText(before, QByteArray(FillerLength, 'x')));

        FileIssue issue;
        QVERIFY2(changePassword(path, line, password, &issue),
                 qPrintable(issueText(issue, trv::Language::English)));

        const QByteArray text = readAll(path);
        const QList<QByteArray> parts = text.split('\n');
        QCOMPARE(parts.size(), 5); // three lines, the filler, nothing after the last CR LF
        for (int i = 0; i < 3; ++i) {
            QVERIFY(parts[i].endsWith('\r'));
            const QByteArray stored = parts[i].chopped(1);
            if (i + 1 == line) {
                if (password.isEmpty())
                    QCOMPARE(stored, QByteArray());
                else
                    QVERIFY(isHashLine(stored) && verifyPassword(stored, password));
            } else {
                QCOMPARE(stored, before[i]);
            }
        }
        QCOMPARE(parts[3].size(), FillerLength + 1);
        QVERIFY(parts[3].endsWith('\r'));
        QCOMPARE(parts[4], QByteArray());

        PasswordLines after;
        QVERIFY(readPasswordLines(path, &after, &issue));
        QCOMPARE(checkLogin(password, after, MasterSecrets{}), line);
    }

    void rewriteFailureLeavesAClearIssue() {
        QTemporaryDir dir;
        writeAll(dir.filePath("notadir"), "x");
        const QString path = dir.filePath("notadir/pw.dat");
        FileIssue issue;
        QVERIFY(!changePassword(path, 2, QStringLiteral("pw"), &issue));
        QCOMPARE(issue.problem, FileProblem::CannotWrite);
        QVERIFY(issueText(issue, Language::English).contains(QLatin1String("notadir")));
    }

    void unreadablePasswordFileRefusesLogin() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("pw.dat")); // exists, but is no file
        const LoginLines login = preparePasswordFile(AppPaths(dir.path(), dir.filePath("user")));
        QVERIFY(!login.readable);
        QCOMPARE(login.issues.size(), 1);
        QCOMPARE(login.issues[0].problem, FileProblem::CannotRead);
    }

    void uninstallLogRegistration_data() {
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<bool>("passwordFileExists");
        QTest::addColumn<bool>("registered");
        QTest::newRow("first login with log") << true << false << true;
        QTest::newRow("pw.dat already there") << true << true << false;
        QTest::newRow("no log") << false << false << false;
    }
    void uninstallLogRegistration() {
        QFETCH(bool, withLog);
        QFETCH(bool, passwordFileExists);
        QFETCH(bool, registered);
        QTemporaryDir dir;
        const AppPaths paths(dir.path(), dir.filePath("user"));
        const QByteArray oldLog("$(InstallPath)\nFile: x.exe\r\nlast without end");
        if (withLog)
            writeAll(paths.uninstallLog(), oldLog);
        if (passwordFileExists)
            writeAll(paths.passwordFile(), "\r\n\r\n\r\n");

        for (int login = 0; login < 2; ++login) {
            const LoginLines result = preparePasswordFile(paths);
            QVERIFY(result.readable);
            QVERIFY(result.issues.isEmpty());
        }

        QVERIFY(QFile::exists(paths.passwordFile()));
        const QByteArray expected =
            "$(InstallPath)\r\nFile: x.exe\r\nlast without end\r\nACTION: PrivateFile:  \"" +
            QDir::toNativeSeparators(dir.filePath("pw.dat")).toLocal8Bit() + "\"\r\n";
        if (!withLog)
            QVERIFY(!QFile::exists(paths.uninstallLog()));
        else
            QCOMPARE(readAll(paths.uninstallLog()), registered ? expected : oldLog);
    }

    void firstLoginCreatesAnEmptyFile() {
        QTemporaryDir dir;
        const AppPaths paths(dir.path(), dir.filePath("user"));
        const LoginLines result = preparePasswordFile(paths);
        QVERIFY(result.readable);
        QCOMPARE(readAll(paths.passwordFile()), QByteArray());
        QCOMPARE(checkLogin(QString(), result.lines, MasterSecrets{}), 3);
    }

    void passwordFileInUserDirWhenProgramDirIsReadOnly() {
        QTemporaryDir dir;
        // A program directory we cannot write (here: one that does not exist, which also
        // holds when the tests run as root).
        const AppPaths paths(dir.filePath("missing/program"), dir.filePath("user"));
        QCOMPARE(paths.passwordFile(), dir.filePath("user/pw.dat"));
        const LoginLines result = preparePasswordFile(paths);
        QVERIFY(result.readable);
        QVERIFY(QFile::exists(dir.filePath("user/pw.dat")));

        // Once pw.dat is beside the program it is used there, writable or not.
        QTemporaryDir program;
        writeAll(program.filePath("pw.dat"), "");
        QCOMPARE(AppPaths(program.path(), dir.filePath("user")).passwordFile(),
                 program.filePath("pw.dat"));
    }

    void mastersFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("masters.conf");
        QList<FileIssue> issues;
        // Missing: the defaults, written so they can be changed.
        MasterSecrets m = loadMasterSecrets(path, true, &issues);
        QVERIFY(issues.isEmpty());
        QCOMPARE(m.level4, defaultMasterSecrets().level4);
        QVERIFY(QFile::exists(path));
        m = loadMasterSecrets(path, true, &issues);
        QVERIFY(issues.isEmpty());
        QCOMPARE(m.level5, defaultMasterSecrets().level5);

        // A broken entry disables that level only and says so.
        writeAll(path, "# comment\nlevel4 = ABCDE\nlevel5=" + m_masters.level5 + "\n");
        m = loadMasterSecrets(path, true, &issues);
        QVERIFY(m.level4.isEmpty());
        QCOMPARE(m.level5, m_masters.level5);
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues[0].problem, FileProblem::MastersMalformed);
        QCOMPARE(issues[0].detail, QStringLiteral("level4"));
    }

    // A FIFO would block the login for ever, /dev/zero or a huge file would fill the memory:
    // each is refused with the message of a file that cannot be read.
    void specialFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "/dev/zero";
        QTest::newRow("sparse 8 GiB") << "sparse";
    }
    void specialFilesAreRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const AppPaths paths(dir.path(), dir.filePath("user"));
        makeSpecial(kind, paths.passwordFile());
        makeSpecial(kind, paths.mastersFile());
        trv::test::FifoGuard pwGuard(paths.passwordFile());
        trv::test::FifoGuard mastersGuard(paths.mastersFile());

        const LoginLines login = preparePasswordFile(paths);
        QVERIFY(!login.readable);
        QCOMPARE(login.issues.size(), 1);
        QCOMPARE(login.issues[0].problem, FileProblem::CannotRead);

        QList<FileIssue> issues;
        const MasterSecrets masters = loadMasterSecrets(paths.mastersFile(), true, &issues);
        QVERIFY(masters.level4.isEmpty() && masters.level5.isEmpty());
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues[0].problem, FileProblem::MastersCannotRead);
        QVERIFY(!pwGuard.fired() && !mastersGuard.fired());
        const QString why = kind == "sparse" ? "larger than 65536 bytes" : "not a regular file";
        QCOMPARE(issueText(login.issues[0], Language::English),
                 "The file " + paths.passwordFile() + " cannot be read (" + why +
                     ").\nLogin is not possible until it can.");
        QVERIFY(issueText(issues[0], Language::English).contains(why));
        // Nothing was put in their place.
        QCOMPARE(QFileInfo(paths.passwordFile()).isFile(), kind == "sparse");
    }

    // On a full disk (here a file size limit) the change fails, says so, and pw.dat stays
    // byte for byte: an emptied file would let the empty password in as Engineer.
    void passwordChangeOnFullDiskKeepsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        const PasswordLines lines{*hashPassword("op"), *hashPassword("tech"), *hashPassword("eng")};
        const QByteArray old = passwordFileText(lines, randomFiller());
        writeAll(path, old);
        const QStringList before = trv::test::folderEntries(dir.path());
        const int code = trv::test::runWithFileSizeLimit(200, [&] {
            FileIssue issue;
            const bool ok = changePassword(path, 3, QStringLiteral("new"), &issue);
            return ok || issue.problem != FileProblem::CannotWrite ||
                   issue.reason.text(trv::Language::English).isEmpty();
        });
        QCOMPARE(code, 1);
        QCOMPARE(readAll(path), old);
        QCOMPARE(trv::test::folderEntries(dir.path()), before);
    }

    // The first writing of masters.conf on a full disk leaves no file: an empty one would
    // disable both master passwords.
    void mastersFirstWritingOnFullDiskLeavesNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("masters.conf");
        const int code = trv::test::runWithFileSizeLimit(20, [&] {
            QList<FileIssue> issues;
            const MasterSecrets m = loadMasterSecrets(path, true, &issues);
            return issues.isEmpty() && m.level4 == defaultMasterSecrets().level4;
        });
        QCOMPARE(code, 0); // the defaults are in force
        QCOMPARE(trv::test::folderEntries(dir.path()), QStringList());
    }

    // pw.dat and masters.conf hold what an attacker would guess at: created for their owner
    // only whatever the umask; a rewrite keeps the mode it found, never a wider one.
    void secretFilesAreTheOwners_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("oldMode"); // -1: no file yet
        QTest::addColumn<int>("mode");
        QTest::newRow("first login creates pw.dat") << "login" << -1 << 0600;
        QTest::newRow("password change creates pw.dat") << "change" << -1 << 0600;
        QTest::newRow("masters.conf written with the defaults") << "masters" << -1 << 0600;
        QTest::newRow("password change keeps 0600") << "change" << 0600 << 0600;
        QTest::newRow("password change keeps a group's 0660") << "change" << 0660 << 0660;
        QTest::newRow("legacy line replaced, 0640 kept") << "upgrade" << 0640 << 0640;
    }
    void secretFilesAreTheOwners() {
        QFETCH(QString, step);
        QFETCH(int, oldMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const AppPaths paths(dir.path(), dir.filePath("user"));
        const QString path = step == "masters" ? paths.mastersFile() : paths.passwordFile();
        const QByteArray native = QFile::encodeName(path);
        if (oldMode >= 0) {
            writeAll(path, passwordFileText({legacyScramble("op"), "", ""}, randomFiller()));
            QCOMPARE(::chmod(native.constData(), mode_t(oldMode)), 0);
        }
        const mode_t saved = ::umask(0);
        bool ok = true;
        FileIssue issue;
        QList<FileIssue> issues;
        if (step == "login")
            ok = preparePasswordFile(paths).issues.isEmpty();
        else if (step == "change")
            ok = changePassword(path, 2, QStringLiteral("tech"), &issue);
        else if (step == "upgrade")
            ok = upgradeLegacyLine(path, 1, QStringLiteral("op"), &issue);
        else
            ok = loadMasterSecrets(path, true, &issues).level4 == defaultMasterSecrets().level4 &&
                 issues.isEmpty();
        ::umask(saved);
        QVERIFY2(ok, qPrintable(issueText(issue, Language::English)));
        if (step == "upgrade")
            QVERIFY(isHashLine(readAll(path).split('\r').value(0)));
        struct stat st;
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // TRV572_HOME moves pw.dat, never the master passwords: they come from the directory of
    // the program itself.
    void mastersComeOnlyFromTheProgramDirectory() {
        QTemporaryDir home;
        qputenv("TRV572_HOME", QFile::encodeName(home.path()));
        const AppPaths paths = AppPaths::forProgram();
        qunsetenv("TRV572_HOME");
        QCOMPARE(paths.passwordFile(), home.filePath("pw.dat"));
        QCOMPARE(paths.mastersFile(),
                 QDir(QCoreApplication::applicationDirPath()).filePath("masters.conf"));
        QCOMPARE(AppPaths::forProgram().mastersFile(), paths.mastersFile());
    }

    void hashCostCeiling_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("usable");
        const QByteArray salt = "$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNo";
        auto line = [&](const char *cost) { return "$argon2id$v=19$" + QByteArray(cost) + salt; };
        QTest::newRow("what the tool writes") << line("m=65536,t=2,p=1") << true;
        QTest::newRow("256 MiB, 4 passes") << line("m=262144,t=4,p=1") << true;
        QTest::newRow("8 KiB, 16 passes") << line("m=8,t=16,p=1") << true;
        QTest::newRow("argon2i, no version") << "$argon2i$m=4096,t=3,p=1" + salt << true;
        QTest::newRow("2 GiB") << line("m=2097152,t=2,p=1") << false;
        QTest::newRow("256 MiB + 1 KiB") << line("m=262145,t=1,p=1") << false;
        QTest::newRow("17 passes") << line("m=8,t=17,p=1") << false;
        QTest::newRow("128 MiB x 9 passes") << line("m=131072,t=9,p=1") << false;
        QTest::newRow("overflowing memory") << line("m=18446744073709551617,t=1,p=1") << false;
        QTest::newRow("no cost") << QByteArray("$argon2id$v=19$") + salt << false;
        QTest::newRow("cost out of order") << line("t=2,m=65536,p=1") << false;
        QTest::newRow("a cheap cost further on") << line("x$m=8,t=1,p=1") << false;
        QTest::newRow("argon2d") << "$argon2d$v=19$m=65536,t=2,p=1" + salt << false;
    }
    void hashCostCeiling() {
        QFETCH(QByteArray, line);
        QTEST(isUsableHash(line), "usable");
        QVERIFY(isHashLine(line));
    }

    // A line over the ceiling is invalid: in pw.dat it never logs in, in masters.conf it
    // disables its level with the message of any invalid entry, and neither costs the time.
    void hashOverTheCeilingIsRefused() {
        const QByteArray costly = hashAtCost(QStringLiteral("eng"), 17, 8192); // cheap, t=17
        QVERIFY(costly.contains("t=17"));
        QVERIFY(verifyPassword(costly, QStringLiteral("eng")) == false);
        QCOMPARE(checkLogin(QStringLiteral("eng"), PasswordLines{"", "", costly}, m_masters), 0);

        QTemporaryDir dir;
        const QString path = dir.filePath("masters.conf");
        const QByteArray huge = "$argon2id$v=19$m=2097152,t=2,p=1$c2FsdHNhbHRzYWx0$"
                                "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNo";
        writeAll(path, "level4=" + huge + "\nlevel5=" + m_masters.level5 + "\n");
        QList<FileIssue> issues;
        QElapsedTimer timer;
        timer.start();
        const MasterSecrets m = loadMasterSecrets(path, true, &issues);
        QCOMPARE(checkLogin(Master5, PasswordLines{"x", "y", "z"}, m), 0);
        QCOMPARE(checkLogin(Master6, PasswordLines{"x", "y", "z"}, m), 5);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues[0].problem, FileProblem::MastersMalformed);
        QCOMPARE(issues[0].detail, QStringLiteral("level4"));
    }

    // A legacy line that logs in is replaced by its hash; every other byte stays.
    void legacyLineIsUpgradedOnLogin_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("Operator") << 1 << "op" << true;
        QTest::newRow("Technician") << 2 << "tech" << true;
        QTest::newRow("Engineer, high bytes") << 3 << QString::fromLatin1("\xe9ng") << true;
        QTest::newRow("wrong password") << 2 << "TECH" << false;
        QTest::newRow("hash line") << 1 << "hashed" << false;
        QTest::newRow("empty line") << 3 << "" << false;
    }
    void legacyLineIsUpgradedOnLogin() {
        QFETCH(int, line);
        QFETCH(QString, typed);
        QFETCH(bool, upgraded);
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        PasswordLines before{legacyScramble("op"), legacyScramble("tech"),
                             legacyScramble(QString::fromLatin1("\xe9ng"))};
        if (typed == "hashed")
            before[0] = *hashPassword(typed);
        if (typed.isEmpty())
            before[2] = "";
        // LF only after line 2 and filler without its own end: kept as they are.
        const QByteArray ends[] = {"\r\n", "\n", "\r\n"};
        auto fileWith = [&](const QByteArray &replaced) {
            QByteArray text;
            for (int i = 0; i < 3; ++i)
                text += (i + 1 == line ? replaced : before[i]) + ends[i];
            return text + QByteArray(FillerLength, '%');
        };
        const QByteArray old = fileWith(before[line - 1]);
        writeAll(path, old);

        FileIssue issue;
        QVERIFY2(upgradeLegacyLine(path, line, typed, &issue),
                 qPrintable(issueText(issue, trv::Language::English)));
        PasswordLines lines;
        QVERIFY(readPasswordLines(path, &lines, &issue));
        if (!upgraded) {
            QCOMPARE(readAll(path), old);
            return;
        }
        QVERIFY2(lines[line - 1].startsWith("$argon2id$"), lines[line - 1].constData());
        QCOMPARE(readAll(path), fileWith(lines[line - 1]));
        QCOMPARE(checkLogin(typed, lines, MasterSecrets{}), line);
    }

    void legacyUpgradeOnFullDiskKeepsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        const QByteArray old = passwordFileText({legacyScramble("op"), "", ""}, randomFiller());
        writeAll(path, old);
        const int code = trv::test::runWithFileSizeLimit(100, [&] {
            FileIssue issue;
            return upgradeLegacyLine(path, 1, QStringLiteral("op"), &issue) ||
                   issue.problem != FileProblem::CannotUpgrade;
        });
        QCOMPARE(code, 1);
        QCOMPARE(readAll(path), old);
        QCOMPARE(trv::test::folderEntries(dir.path()), QStringList{"pw.dat"});
    }

    void textKeysAreUniqueAndComplete() {
        QSet<QByteArray> keys;
        for (const TextRow &row : textRows()) {
            QVERIFY2(!keys.contains(row.key), row.key);
            keys.insert(row.key);
            QVERIFY2(row.en && row.zh, row.key);
        }
        QCOMPARE(tx("msg.exitConfirm", Language::English), QStringLiteral("Do you make sure to exit?"));
        QCOMPARE(tx("title.exitConfirm", Language::Chinese), QStringLiteral("警  告"));
        QCOMPARE(languageOf(QStringLiteral("english")), Language::English);
    }

    // Every key the programs ask tx() for by name is in the table: a missing one would
    // show the key itself to the user.
    void everyTextKeyInUseExists() {
        QSet<QString> keys;
        for (const TextRow &row : textRows())
            keys.insert(QString::fromUtf8(row.key));
        static const QRegularExpression call(QStringLiteral("\\btx\\(\\s*\"([^\"]+)\""));
        QStringList missing;
        int calls = 0;
        QDirIterator files(QStringLiteral(TRV572_SOURCE_DIR "/src"), {"*.cpp", "*.h"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto &m : call.globalMatch(text)) {
                ++calls;
                if (!keys.contains(m.captured(1)))
                    missing << QFileInfo(file.fileName()).fileName() + ": " + m.captured(1);
            }
        }
        QVERIFY(calls > 50);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
