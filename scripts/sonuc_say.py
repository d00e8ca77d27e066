#!/usr/bin/python3
"""Counts test results of one or more build folders and prints
"N passed, N failed". A GoogleTest program counts by its test cases (from its
XML report); any other ctest test counts as one. A build folder without results
counts as one failure."""
import os
import sys
import xml.etree.ElementTree as ET


def gtest_say(yol):
    kok = ET.parse(yol).getroot()
    gecen = kalan = 0
    for tc in kok.iter("testcase"):
        if tc.get("status") == "notrun" or tc.get("result") == "skipped":
            continue
        if tc.find("failure") is not None or tc.find("error") is not None:
            kalan += 1
        else:
            gecen += 1
    return gecen, kalan


def main():
    gecen = kalan = 0
    for dizin in sys.argv[1:]:
        junit = os.path.join(dizin, "ctest.xml")
        if not os.path.exists(junit):
            print(f"{dizin}: test sonucu yok")
            kalan += 1
            continue
        vakalar = list(ET.parse(junit).getroot().iter("testcase"))
        if not vakalar:
            # A phase that ran no test at all is a fault of the build, not a pass.
            print(f"{dizin}: hic test calismadi")
            kalan += 1
        for tc in vakalar:
            ad = tc.get("name")
            basarisiz = tc.get("status") == "fail" or tc.find("failure") is not None
            rapor = os.path.join(dizin, "test-sonuc", f"{ad}.xml")
            if os.path.exists(rapor):
                try:
                    g, k = gtest_say(rapor)
                except ET.ParseError:
                    g, k = 0, 1
                # A program that failed without a failing case (a crash after
                # its report) still counts as one failure.
                if basarisiz and k == 0:
                    k = 1
                gecen += g
                kalan += k
            elif tc.get("status") == "disabled" or tc.get("status") == "notrun":
                continue
            elif basarisiz:
                kalan += 1
            else:
                gecen += 1
    print(f"{gecen} passed, {kalan} failed")
    return 0 if kalan == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
