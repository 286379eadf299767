; code enemy_create arguments 0 locals arguments
    push.i.e 1
    conv.i.v
    pop.v.v $vx$ [-1]
    push.i.e 100
    conv.i.v
    pop.v.v $hp$ [-1]
; end
; code ksc_Script_scr_hit arguments 1 locals arguments
    push.v $hp$ [-1]
    push.v $argument0$ [-1]
    sub.v.v
    pop.v.v $hp$ [-1]
; end
; code room_code arguments 0 locals arguments __t
    push.i.e 1000
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_3
repeat_1:
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i instance_create [3]
    popz.v
count_2:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_1
endrepeat_3:
    popz.i
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 2000
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_6
repeat_4:
    push.i.e 0
    pushenv nextwith_8
with_7:
    push.i.e 1
    conv.i.v
    call.i scr_hit [1]
    popz.v
nextwith_8:
    popenv with_7
endwith_9:
count_5:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_4
endrepeat_6:
    popz.i
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $hp$ [0]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
