// Endpoints::fromBuild() against a generated header whose every address is set (endpoints.cmake).
#include "core/Endpoints.h"

#include <QTest>

using namespace kapparo;

// Each expected string must match the address the generated header sets for that base.
class TestEndpointsProbe : public QObject {
    Q_OBJECT
private slots:
    // Checks all six bases, each with its own QCOMPARE, so a missing or swapped address names the
    // field that differs.
    void everyBuildAddressArrives() {
        const Endpoints endpoints = Endpoints::fromBuild();
        QCOMPARE(endpoints.forecastBase, QStringLiteral("http://forecast.probe:8001"));
        QCOMPARE(endpoints.outageBase, QStringLiteral("http://outage.probe:8002"));
        QCOMPARE(endpoints.updateBase, QStringLiteral("http://update.probe:8003"));
        QCOMPARE(endpoints.areaBase, QStringLiteral("https://area.probe:8004"));
        QCOMPARE(endpoints.reserveBase, QStringLiteral("https://reserve.probe:8005"));
        QCOMPARE(endpoints.priceBase, QStringLiteral("https://price.probe:8006"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestEndpointsProbe)
#include "endpoints_probe.moc"
