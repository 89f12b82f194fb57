/* The emulated board's first process (tests/console, scripts/console-vm): mounts the
   kernel's file systems, runs the test's tasks (/tasks.sh, through the sh of the
   initramfs) with the serial console as their output, and ends the machine (qemu runs
   with -no-reboot, so a restart is its exit). */
#include <stdio.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static void Mount(const char* type, const char* dir) {
  mkdir(dir, 0755);
  if (mount(type, dir, type, 0, NULL) != 0) printf("vm-init: cannot mount %s on %s\n", type, dir);
}

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  Mount("devtmpfs", "/dev");
  Mount("proc", "/proc");
  Mount("sysfs", "/sys");
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "/tasks.sh", (char*)NULL);
    printf("vm-init: cannot start /bin/sh\n");
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  printf("vm-init: tasks ended, status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  sync();
  reboot(RB_AUTOBOOT);
  return 0;
}
