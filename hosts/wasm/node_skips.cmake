# Tests that cannot run under node in the wasm preset, run by ctest after the
# tests are discovered (tests/CMakeLists.txt): ctest lists them as disabled.
# Node's wasm has no processes to start, no threads (no -pthread build) and
# no dlopen; every one of them runs in the native presets. (install_consumer,
# which builds a C host against the installed package, is disabled in
# tests/CMakeLists.txt.)
set(ILBM_NODE_SKIPS
  # They run the peer readers (ilbmtoppm, ffmpeg, ffprobe) as processes.
  PeerReaders.IlbmtoppmSeesTheSavedColours
  PeerReaders.FfmpegSeesTheSavedColours
  PeerReaders.FfprobeSeesSquarePixels
  # It runs a probe program on the crash-point kernel.
  CrashPoints.TheKthChangingCallEndsTheProcessUnmade
  # Threads.
  KernelFiles.HandleTableIsSafeAcrossThreads
  Stress.EveryEntryPointOnManyThreadsAtOnce
  # They load the filter library with dlopen.
  HostLoading.EntryPointsAreFoundByPlainName
  HostLoading.LoadedEntryPointsReadAPicture)
foreach(test ${ILBM_NODE_SKIPS})
  set_tests_properties(${test} PROPERTIES DISABLED TRUE)
endforeach()
