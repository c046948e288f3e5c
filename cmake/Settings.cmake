# Build settings of a deployment. Each has an environment override at run time (see the README).
set(VELICO_BACKEND_URL "http://127.0.0.1:54321" CACHE STRING "Address of the back end")
set(VELICO_BACKEND_ANON_KEY "" CACHE STRING "Public (anon) key of the back end; empty: read from the local back end's data folder")
set(VELICO_CREDENTIAL_SALT "zk_rda_5813_mixw" CACHE STRING "Fixed salt of the credential hash")
set(VELICO_DEMO_PHONE "" CACHE STRING "Demo account phone (absent unless configured)")
set(VELICO_DEMO_PASSWORD "" CACHE STRING "Demo account password (absent unless configured)")
set(VELICO_VIETQR_URL "https://img.vietqr.io" CACHE STRING "Address of the VietQR image service")
set(VELICO_FONT_URL "" CACHE STRING "Web-font source of the PDF fonts (a folder holding NotoSans-Regular.ttf, NotoSans-Bold.ttf, Roboto-Regular.ttf, Roboto-Bold.ttf); empty: the installed fonts only")
