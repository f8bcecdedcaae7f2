# Every file an installation must hold, relative to the install prefix. The package check in
# scripts/package.sh reads the same list.
set(VORANT_EXPECTED_INSTALL_FILES
  bin/vorant
  lib/vorant/vorant
  lib/vorant/vorant-dealer
  lib/vorant/vorant-formula
  lib/vorant/Chart.ind
  lib/vorant/FuncHelp.txt
  lib/vorant/zor.ico
  lib/vorant/zor_RptCustSingle_cs.dat
  lib/vorant/zor_RptCustTrade_cs.dat
  lib/vorant/English.lng
  lib/vorant/Simplified.lng
  lib/vorant/Traditional.lng
  share/applications/vorant.desktop
  share/icons/hicolor/256x256/apps/vorant.png)
