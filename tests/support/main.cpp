// Test main: every test program runs inside a QApplication on the offscreen platform.
//
// A test folder's program holds the tests of all its files; ctest runs it once per file, with a filter of
// that file's suites and --halvor_test_source=<file> (see halvor_tests in cmake/HalvorLibrary.cmake). With
// that option the run fails when the filter missed a test of the file or ran a test of another file, so a
// test that no entry runs shows up as a failure, not as a pass.
#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char SourceOption[] = "--halvor_test_source=";

// Takes --halvor_test_source=<file> out of the arguments; the file name, or an empty one.
QString TakeTestSource(int &argc, char **argv)
{
    QString source;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], SourceOption, sizeof(SourceOption) - 1) == 0)
            source = QString::fromLocal8Bit(argv[i] + sizeof(SourceOption) - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return source;
}

// Whether the tests the filter selected are exactly those of the source file; prints those that are not.
bool FilterMatchesSource(const QString &Source)
{
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    int selected = 0;
    bool matches = true;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(t);
            const bool inSource = QFileInfo(QString::fromLocal8Bit(test.file())).fileName() == Source;
            if (test.is_reportable())
                ++selected;
            if (inSource == test.is_reportable())
                continue;
            matches = false;
            std::fprintf(stderr, "%s: %s.%s of %s\n",
                         inSource ? "The filter misses" : "The filter also selects", test.test_suite_name(),
                         test.name(), test.file());
        }
    }
    if (selected == 0) {
        std::fprintf(stderr, "The filter selects no test of %s\n", qPrintable(Source));
        matches = false;
    }
    return matches;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString source = TakeTestSource(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!source.isEmpty() && !GTEST_FLAG_GET(list_tests) && !FilterMatchesSource(source)) {
        std::fprintf(stderr,
                     "The ctest entry of %s does not run exactly that file's tests: see halvor_tests "
                     "in cmake/HalvorLibrary.cmake\n",
                     qPrintable(source));
        return 1;
    }
    return result;
}
