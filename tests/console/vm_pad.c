/* A virtual gamepad for the emulated board (scripts/console-vm): made through uinput
   with two axes and eight buttons (joystick buttons 0 to 7 in SDL's numbering), then
   driven by a script, one command a line:
     wait MS          sleep
     press N | release N    joystick button N (0-7)
     axis A V         axis A (0 x, 1 y) to V (-32767..32767)
     grab NAME        copy /dev/fb0 to /grabs/NAME.raw
   Lines starting with # are comments. Prints "pad: ..." lines for the host to read. */
#include <fcntl.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int pad = -1;

static void Emit(int type, int code, int value) {
  struct input_event e;
  memset(&e, 0, sizeof e);
  e.type = (unsigned short)type;
  e.code = (unsigned short)code;
  e.value = value;
  if (write(pad, &e, sizeof e) != (ssize_t)sizeof e) printf("pad: write failed\n");
  memset(&e, 0, sizeof e);
  e.type = EV_SYN;
  e.code = SYN_REPORT;
  if (write(pad, &e, sizeof e) != (ssize_t)sizeof e) printf("pad: write failed\n");
}

static int Open(void) {
  pad = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
  if (pad < 0) return 0;
  ioctl(pad, UI_SET_EVBIT, EV_KEY);
  ioctl(pad, UI_SET_EVBIT, EV_ABS);
  for (int b = 0; b < 8; b++) ioctl(pad, UI_SET_KEYBIT, BTN_A + b);
  ioctl(pad, UI_SET_ABSBIT, ABS_X);
  ioctl(pad, UI_SET_ABSBIT, ABS_Y);
  struct uinput_user_dev dev;
  memset(&dev, 0, sizeof dev);
  snprintf(dev.name, sizeof dev.name, "vantorel test pad");
  dev.id.bustype = BUS_VIRTUAL;
  dev.id.vendor = 1;
  dev.id.product = 1;
  for (int a = ABS_X; a <= ABS_Y; a++) {
    dev.absmin[a] = -32767;
    dev.absmax[a] = 32767;
  }
  if (write(pad, &dev, sizeof dev) != (ssize_t)sizeof dev) return 0;
  return ioctl(pad, UI_DEV_CREATE) == 0;
}

static void Grab(const char* name) {
  char path[300];
  snprintf(path, sizeof path, "/grabs/%s.raw", name);
  mkdir("/grabs", 0755);
  int in = open("/dev/fb0", O_RDONLY), out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buf[65536];
  ssize_t n;
  long total = 0;
  while (in >= 0 && out >= 0 && (n = read(in, buf, sizeof buf)) > 0)
    if (write(out, buf, (size_t)n) == n) total += n;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  printf("pad: grab %s %ld bytes\n", name, total);
}

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
  FILE* script = argc > 1 ? fopen(argv[1], "r") : NULL;
  if (!script) {
    printf("pad: no script\n");
    return 2;
  }
  if (!Open()) {
    printf("pad: cannot make the uinput device\n");
    return 1;
  }
  printf("pad: ready\n");
  char line[256], word[32], name[200];
  int a, b;
  while (fgets(line, sizeof line, script)) {
    if (line[0] == '#' || sscanf(line, "%31s", word) != 1) continue;
    if (!strcmp(word, "wait") && sscanf(line, "%*s %d", &a) == 1) {
      struct timespec t = {a / 1000, (long)(a % 1000) * 1000000L};
      nanosleep(&t, NULL);
    } else if (!strcmp(word, "press") && sscanf(line, "%*s %d", &a) == 1 && a >= 0 && a < 8) {
      Emit(EV_KEY, BTN_A + a, 1);
    } else if (!strcmp(word, "release") && sscanf(line, "%*s %d", &a) == 1 && a >= 0 && a < 8) {
      Emit(EV_KEY, BTN_A + a, 0);
    } else if (!strcmp(word, "axis") && sscanf(line, "%*s %d %d", &a, &b) == 2 && (a == 0 || a == 1)) {
      Emit(EV_ABS, a == 0 ? ABS_X : ABS_Y, b);
    } else if (!strcmp(word, "grab") && sscanf(line, "%*s %199s", name) == 1) {
      Grab(name);
    } else {
      printf("pad: bad line: %s", line);
      return 2;
    }
  }
  printf("pad: done\n");
  return 0;
}
