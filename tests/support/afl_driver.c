/* main() of a fuzz harness under afl-fuzz, for code built by the classic afl-g++ (whose
 * assembler instrumentation brings a fork server but no persistent mode). This file is
 * compiled without instrumentation: before any instrumented code runs (from the
 * executable's pre-initialisers, ahead of the shared libraries' constructors) it attaches
 * the coverage map, hands it to the instrumentation through __afl_global_area_ptr (so the
 * instrumented code never starts a fork server of its own) and serves afl-fuzz itself,
 * letting one child run many inputs: it stops itself after each input and the server
 * resumes it for the next. The executable exports __afl_global_area_ptr, so the shared
 * libraries' instrumentation finds the same map. */
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void BrevixFuzzPrepare(void);

enum { kForkServerFd = 198, kMapSize = 1 << 16, kMaxInput = 1 << 20, kRunsPerChild = 5000 };

/* Shared with the instrumentation's common symbol of the same name. */
unsigned char* __afl_global_area_ptr;

/* afl-fuzz looks for this text to run the target in persistent mode. */
__attribute__((used)) static const char kPersistentSignature[] = "##SIG_AFL_PERSISTENT##";

static unsigned char unusedMap[kMapSize];
static int persistent;

static void Serve(void) {
  int hello = 0;
  if (write(kForkServerFd + 1, &hello, 4) != 4) return; /* not started by afl-fuzz */
  pid_t child = -1;
  int stopped = 0;
  for (;;) {
    int killed = 0, status = 0;
    if (read(kForkServerFd, &killed, 4) != 4) _exit(1);
    if (stopped && killed) { /* afl-fuzz killed the stopped child on a time-out */
      stopped = 0;
      if (waitpid(child, &status, 0) < 0) _exit(1);
    }
    if (stopped) {
      kill(child, SIGCONT);
      stopped = 0;
    } else {
      child = fork();
      if (child < 0) _exit(1);
      if (child == 0) {
        close(kForkServerFd);
        close(kForkServerFd + 1);
        return;
      }
    }
    if (write(kForkServerFd + 1, &child, 4) != 4) _exit(1);
    if (waitpid(child, &status, persistent ? WUNTRACED : 0) < 0) _exit(1);
    if (WIFSTOPPED(status)) stopped = 1;
    if (write(kForkServerFd + 1, &status, 4) != 4) _exit(1);
  }
}

/* The loader calls pre-initialisers before the C library has set up getenv. */
static const char* Environment(char** envp, const char* name) {
  const size_t length = strlen(name);
  for (; envp && *envp; ++envp)
    if (strncmp(*envp, name, length) == 0 && (*envp)[length] == '=') return *envp + length + 1;
  return NULL;
}

static void StartForkServer(int argc, char** argv, char** envp) {
  (void)argc;
  (void)argv;
  const char* id = Environment(envp, "__AFL_SHM_ID");
  void* map = id ? shmat(atoi(id), NULL, 0) : (void*)-1;
  if (map == (void*)-1) {
    __afl_global_area_ptr = unusedMap;
    return;
  }
  __afl_global_area_ptr = (unsigned char*)map;
  persistent = Environment(envp, "__AFL_PERSISTENT") != NULL;
  Serve();
}

__attribute__((used, section(".preinit_array"))) static void (*const kStart)(int, char**, char**) =
    StartForkServer;

/* The rest of a file from its offset (afl-fuzz rewinds stdin before each input); -1 when it
 * cannot be read. */
static ssize_t ReadAll(int fd, uint8_t* buffer) {
  size_t total = 0;
  ssize_t n;
  while (total < kMaxInput && (n = read(fd, buffer + total, kMaxInput - total)) != 0) {
    if (n < 0) return -1;
    total += (size_t)n;
  }
  return (ssize_t)total;
}

/* A copy of exactly the input's size, so a read past its end is caught by ASan. */
static void RunOne(const uint8_t* buffer, size_t size) {
  uint8_t* copy = (uint8_t*)malloc(size ? size : 1);
  if (!copy) return;
  memcpy(copy, buffer, size);
  LLVMFuzzerTestOneInput(copy, size);
  free(copy);
}

int main(int argc, char** argv) {
  static uint8_t buffer[kMaxInput];
  BrevixFuzzPrepare();
  if (argc > 1) { /* reproducing: each file named once */
    for (int i = 1; i < argc; ++i) {
      const int fd = open(argv[i], O_RDONLY);
      if (fd < 0) continue;
      const ssize_t size = ReadAll(fd, buffer);
      close(fd);
      if (size >= 0) RunOne(buffer, (size_t)size);
    }
    return 0;
  }
  const int runs = persistent ? kRunsPerChild : 1;
  for (int run = 0; run < runs; ++run) {
    if (run > 0) raise(SIGSTOP); /* done: the server resumes us with the next input */
    memset(__afl_global_area_ptr, 0, kMapSize);
    const ssize_t size = ReadAll(0, buffer);
    if (size < 0) return 1;
    RunOne(buffer, (size_t)size);
  }
  return 0;
}
